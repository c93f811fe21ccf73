#pragma once

// One undoable change to the system. perform() applies it once; revert() undoes it only
// when it was applied.
namespace setup {

class SetupEnvironment;

class SetupOperation {
public:
  virtual ~SetupOperation() = default;

  bool perform(SetupEnvironment& environment);
  void revert(SetupEnvironment& environment);
  bool done() const { return done_; }

protected:
  // Each reports its own failure through the environment's sink before returning false.
  virtual bool apply(SetupEnvironment& environment) = 0;
  virtual void undo(SetupEnvironment& environment) = 0;

private:
  bool done_ = false;
};

} // namespace setup
