/*
 * Builds the two dialog templates at compile time by expanding each control entry of the dialog
 * .inc lists through the SETUP_* macros. findDialogTemplate then looks a template up by its id.
 */
#include <setup/resources/resource_ids.h>
#include <setup/ui/dialog_template.h>

namespace setupui {
namespace {

// Each macro yields a ControlTemplate in field order, with its name argument stringized as the
// console name. Picture and edit controls get empty text, and the bitmap argument is dropped.
#define SETUP_PICTURE(bitmap, id, x, y, w, h, name) {ControlKind::Picture, id, "", x, y, w, h, #name},
#define SETUP_EDIT(id, x, y, w, h, name) {ControlKind::Edit, id, "", x, y, w, h, #name},
#define SETUP_RADIO(text, id, x, y, w, h, name) {ControlKind::Radio, id, text, x, y, w, h, #name},
#define SETUP_DEFBUTTON(text, id, x, y, w, h, name) {ControlKind::DefaultButton, id, text, x, y, w, h, #name},
#define SETUP_BUTTON(text, id, x, y, w, h, name) {ControlKind::Button, id, text, x, y, w, h, #name},
#define SETUP_TEXT(text, id, x, y, w, h, name) {ControlKind::Text, id, text, x, y, w, h, #name},
#define SETUP_PROGRESS(id, x, y, w, h, name) {ControlKind::Progress, id, "", x, y, w, h, #name},

constexpr ControlTemplate kSetupControls[] = {
#include <setup/resources/setup_dialog.inc>
};

constexpr ControlTemplate kUninstallControls[] = {
#include <setup/resources/uninstall_dialog.inc>
};

constexpr DialogTemplate kTemplates[] = {
    {IDD_SETUP, SETUP_DIALOG_CAPTION, SETUP_DIALOG_WIDTH, SETUP_DIALOG_HEIGHT, kSetupControls},
    {IDD_UNINSTALL, UNINSTALL_DIALOG_CAPTION, UNINSTALL_DIALOG_WIDTH, UNINSTALL_DIALOG_HEIGHT,
     kUninstallControls},
};

} // namespace

const DialogTemplate* findDialogTemplate(int templateId) {
  for (const DialogTemplate& dialog : kTemplates) {
    if (dialog.id == templateId) {
      return &dialog;
    }
  }
  return nullptr;
}

} // namespace setupui
