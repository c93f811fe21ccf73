// The driver's own store: rebuilt from its compiled-in text as each opening of the panel
// does, compiled again as kxrc does, and dumped by kxrc from its generated source.
#include <driver/resources/driver_store.h>
#include <driver/resources/resource_compiler.h>
#include <driver/resources/resource_store.h>
#include <tools/kxrc/kxrc_command.h>

#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>
#include <string>

namespace {

void BM_DriverStoreRebuild(benchmark::State& state) {
  std::int32_t characters = 0;
  for (auto _ : state) {
    KxByteBuffer text = driverStoreText();
    KxResourceStore store;
    benchmark::DoNotOptimize(store.load(text));
    characters = text.length();
  }
  state.counters["characters"] = characters;
}
BENCHMARK(BM_DriverStoreRebuild)->Unit(benchmark::kMicrosecond);

void BM_DriverStoreCompile(benchmark::State& state) {
  KxByteBuffer text = driverStoreText();
  KxResourceStore store;
  store.load(text);
  for (auto _ : state) {
    KxByteBuffer image;
    std::string header;
    buildStoreImage(store, KxList(), image, header);
    const KxByteBuffer compiled = storeTextOf(image);
    benchmark::DoNotOptimize(generatedSources("driver_store", compiled));
  }
}
BENCHMARK(BM_DriverStoreCompile)->Unit(benchmark::kMicrosecond);

// Takes the report and keeps nothing.
class NullBuffer : public std::streambuf {
protected:
  int overflow(int c) override { return c; }
};

void BM_KxrcDumpDriverStore(benchmark::State& state) {
  NullBuffer nothing;
  std::ostream out(&nothing);
  const std::string source = KX_DRIVER_STORE_SOURCE;
  const char* argv[] = {"kxrc", "dump", source.c_str()};
  for (auto _ : state) {
    benchmark::DoNotOptimize(runKxrc(3, argv, out, out));
  }
}
BENCHMARK(BM_KxrcDumpDriverStore)->Unit(benchmark::kMicrosecond);

} // namespace
