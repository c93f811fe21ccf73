// The GDI handle table, the stock objects and the live-object count.
#include <winapi/include/emu/gdi32_control.h>

#include "objects.h"

#include <cstring>
#include <unordered_map>

namespace kxemu::gdi32 {
namespace {

// Handle values are multiples of 4 from here up, apart from the kernel's and the window
// system's, and reused only after the counter wraps.
constexpr std::uintptr_t kFirstHandle = 0x00100000;
// Highest handle value handed out; taking it sends the counter back to kFirstHandle.
constexpr std::uintptr_t kLastHandle = 0x7FFFFFFC;
// insertObject returns null once the table holds this many entries, stock objects included.
constexpr std::size_t kMaxObjects = 65536; // Windows' per-process GDI quota is smaller still

// Maps each handle value to its object. next is where the search for a free value starts, and
// stockCount is subtracted from the size so stock objects are left out of the live count.
struct Table {
  std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObject>> objects;
  std::uintptr_t next = kFirstHandle;
  std::size_t stockCount = 0;
};

Table& table() {
  static Table* instance = new Table; // lives as long as the process, like its handles
  return *instance;
}

// The map key is the handle's pointer value.
std::uintptr_t valueOf(HGDIOBJ handle) { return reinterpret_cast<std::uintptr_t>(handle); }

template <class T>
std::shared_ptr<T> makeStock() {
  auto object = std::make_shared<T>();
  // Set before insertion, so insertObject counts the object in stockCount and DeleteObject reports
  // success without removing it.
  object->stock = true;
  return object;
}

std::shared_ptr<GdiObject> stockPen(UINT style, COLORREF colour) {
  auto pen = makeStock<Pen>();
  pen->style = style;
  pen->colour = colour;
  return pen;
}

std::shared_ptr<GdiObject> stockBrush(UINT style, COLORREF colour) {
  auto brush = makeStock<Brush>();
  brush->style = style;
  brush->colour = colour;
  return brush;
}

std::shared_ptr<GdiObject> stockFont(const char* face, LONG height, LONG weight, BYTE pitchAndFamily) {
  auto font = makeStock<Font>();
  font->logical.lfHeight = height;
  font->logical.lfWeight = weight;
  font->logical.lfCharSet = ANSI_CHARSET;
  font->logical.lfPitchAndFamily = pitchAndFamily;
  // At most LF_FACESIZE - 1 characters are copied. The last byte keeps the zero from logical{}, so
  // the name stays terminated however long face is.
  std::strncpy(font->logical.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

struct StockObjects {
  std::vector<std::shared_ptr<GdiObject>> byIndex;
  std::shared_ptr<Bitmap> bitmap;
};

StockObjects makeStockObjects() {
  StockObjects stock;
  // Sized so every index up to DEFAULT_GUI_FONT fits; slots not assigned below stay null, and
  // stockObject returns null for them.
  stock.byIndex.resize(DEFAULT_GUI_FONT + 1);
  stock.byIndex[WHITE_BRUSH] = stockBrush(BS_SOLID, RGB(255, 255, 255));
  stock.byIndex[LTGRAY_BRUSH] = stockBrush(BS_SOLID, RGB(192, 192, 192));
  stock.byIndex[GRAY_BRUSH] = stockBrush(BS_SOLID, RGB(128, 128, 128));
  stock.byIndex[DKGRAY_BRUSH] = stockBrush(BS_SOLID, RGB(64, 64, 64));
  stock.byIndex[BLACK_BRUSH] = stockBrush(BS_SOLID, RGB(0, 0, 0));
  stock.byIndex[NULL_BRUSH] = stockBrush(BS_NULL, 0);
  stock.byIndex[WHITE_PEN] = stockPen(PS_SOLID, RGB(255, 255, 255));
  stock.byIndex[BLACK_PEN] = stockPen(PS_SOLID, RGB(0, 0, 0));
  stock.byIndex[NULL_PEN] = stockPen(PS_NULL, 0);
  stock.byIndex[OEM_FIXED_FONT] = stockFont("Terminal", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
  stock.byIndex[ANSI_FIXED_FONT] = stockFont("Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
  stock.byIndex[ANSI_VAR_FONT] = stockFont("MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
  stock.byIndex[SYSTEM_FONT] = stockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
  // A separate object with the same attributes as SYSTEM_FONT, so the two indices give different
  // handles.
  stock.byIndex[DEVICE_DEFAULT_FONT] = stockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
  stock.byIndex[SYSTEM_FIXED_FONT] = stockFont("Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN);
  stock.byIndex[DEFAULT_GUI_FONT] = stockFont("MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
  stock.bitmap = makeStock<Bitmap>();
  // The bitmap is marked stock, so Raster skips it and nothing draws on the surface that fresh
  // memory contexts share.
  stock.bitmap->pixels = std::make_shared<Surface>(1, 1, 0);
  stock.bitmap->bitsPerPixel = 1;
  // Null slots are skipped. insertObject never calls stockObjects, so inserting here, during
  // stockObjects' first call, does not re-enter it.
  for (const auto& object : stock.byIndex) {
    if (object) {
      insertObject(object);
    }
  }
  insertObject(stock.bitmap);
  return stock;
}

// Built on first use, with the GDI mutex held.
StockObjects& stockObjects() {
  static StockObjects* stock = new StockObjects(makeStockObjects());
  return *stock;
}

} // namespace

std::mutex& gdiMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

HGDIOBJ insertObject(std::shared_ptr<GdiObject> object) {
  Table& t = table();
  if (t.objects.size() >= kMaxObjects) {
    return nullptr;
  }
  while (t.objects.count(t.next)) {
    // After a wrap, values still held by live objects are skipped four at a time. The table holds
    // at most kMaxObjects entries, far fewer than the values in range, so the loop finds a free
    // one.
    t.next = t.next >= kLastHandle ? kFirstHandle : t.next + 4;
  }
  const std::uintptr_t value = t.next;
  // Moves past the value just taken; taking kLastHandle sets next back to kFirstHandle.
  t.next = t.next >= kLastHandle ? kFirstHandle : t.next + 4;
  object->handle = reinterpret_cast<HGDIOBJ>(value);
  if (object->stock) {
    // Nothing lowers stockCount, and removeObject does not adjust it.
    ++t.stockCount;
  }
  t.objects.emplace(value, std::move(object));
  return reinterpret_cast<HGDIOBJ>(value);
}

std::shared_ptr<GdiObject> lookupObject(HGDIOBJ handle) {
  stockObjects(); // stock handles exist before anyone can ask for them
  Table& t = table();
  auto it = t.objects.find(valueOf(handle));
  // The returned shared pointer keeps the object alive for the caller even if removeObject later
  // erases its entry.
  return it == t.objects.end() ? nullptr : it->second;
}

// Erasing a handle that is not in the table does nothing.
void removeObject(HGDIOBJ handle) { table().objects.erase(valueOf(handle)); }

std::size_t liveObjectCount() {
  // Builds the stock objects first so they appear in both the size and stockCount. With the stock
  // objects plus three pens, the result is 3.
  stockObjects();
  return table().objects.size() - table().stockCount;
}

std::shared_ptr<GdiObject> stockObject(int index) {
  auto& byIndex = stockObjects().byIndex;
  // Negative indices and those past DEFAULT_GUI_FONT give null, as do in-range slots without an
  // object.
  if (index < 0 || static_cast<std::size_t>(index) >= byIndex.size()) {
    return nullptr;
  }
  return byIndex[static_cast<std::size_t>(index)];
}

std::shared_ptr<Bitmap> stockBitmap() { return stockObjects().bitmap; }

// Selection counts are left as they are; retainState is what counts the objects as selected. The
// casts rely on each stock slot holding an object of the named kind.
DcState defaultState(DcTarget target) {
  DcState state;
  state.pen = std::static_pointer_cast<Pen>(stockObject(BLACK_PEN));
  state.brush = std::static_pointer_cast<Brush>(stockObject(WHITE_BRUSH));
  state.font = std::static_pointer_cast<Font>(stockObject(SYSTEM_FONT));
  if (target == DcTarget::Memory) {
    // Other targets keep a null bitmap.
    state.bitmap = stockBitmap();
  }
  return state;
}

namespace {
template <class F>
void forEachObject(const DcState& state, F f) {
  // Visits pen, brush, font and bitmap in that order, skipping null slots.
  for (GdiObject* object :
       {static_cast<GdiObject*>(state.pen.get()), static_cast<GdiObject*>(state.brush.get()),
        static_cast<GdiObject*>(state.font.get()), static_cast<GdiObject*>(state.bitmap.get())}) {
    if (object) {
      f(*object);
    }
  }
}
} // namespace

void retainState(const DcState& state) {
  // DeleteObject refuses an object while this count is above zero, so each retainState needs a
  // releaseState of the same state.
  forEachObject(state, [](GdiObject& object) { ++object.selections; });
}

void releaseState(const DcState& state) {
  forEachObject(state, [](GdiObject& object) { --object.selections; });
}

} // namespace kxemu::gdi32

std::size_t kxemu::gdiObjectCount() {
  // liveObjectCount expects the GDI mutex to be held, so this outside entry point takes it.
  kxemu::gdi32::GdiLock lock(kxemu::gdi32::gdiMutex());
  return kxemu::gdi32::liveObjectCount();
}
