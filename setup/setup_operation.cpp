/*
 * Guards apply and undo with done_, so an operation is never applied twice and is undone only once
 * applied.
 */
#include <setup/setup_operation.h>

namespace setup {

bool SetupOperation::perform(SetupEnvironment& environment) {
  if (!done_) {
    done_ = apply(environment);
  }
  return done_;
}

void SetupOperation::revert(SetupEnvironment& environment) {
  if (done_) {
    undo(environment);
    done_ = false;
  }
}

} // namespace setup
