#pragma once

// Where the console front end takes the user's choices from: a script (unattended runs: the
// environment variable KX_SETUP_INPUT, comma-separated control names or ids, or "close") or
// the terminal, one choice a line.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace setupui {

class ConsoleInput {
public:
  virtual ~ConsoleInput() = default;
  // Unattended: message boxes take the emulated system's scripted answers too.
  virtual bool unattended() const = 0;
  // The next choice when one is there; never blocks.
  virtual std::optional<std::string> peekChoice() = 0;
  virtual void takeChoice() = 0;
  // No choice will come any more.
  virtual bool exhausted() const = 0;
  // One line, waiting for it (a message box's answer); nullopt at the end of the input.
  virtual std::optional<std::string> readLine() = 0;
};

class ScriptInput final : public ConsoleInput {
public:
  explicit ScriptInput(std::vector<std::string> choices) : choices_(std::move(choices)) {}
  // "accept, install ,exit" -> accept, install, exit.
  static std::unique_ptr<ScriptInput> parse(const std::string& script);

  bool unattended() const override { return true; }
  std::optional<std::string> peekChoice() override;
  void takeChoice() override;
  bool exhausted() const override { return next_ >= choices_.size(); }
  std::optional<std::string> readLine() override { return std::nullopt; }

private:
  std::vector<std::string> choices_;
  std::size_t next_ = 0;
};

// Lines from a file descriptor (the terminal: 0).
class TerminalInput final : public ConsoleInput {
public:
  explicit TerminalInput(int fd = 0) : fd_(fd) {}

  bool unattended() const override { return false; }
  std::optional<std::string> peekChoice() override;
  void takeChoice() override;
  bool exhausted() const override { return closed_ && lines_.empty(); }
  std::optional<std::string> readLine() override;

private:
  // Reads what is there (waiting up to timeoutMs); false at the end of the input.
  bool fill(int timeoutMs);

  int fd_;
  std::string pending_;
  std::vector<std::string> lines_;
  bool closed_ = false;
};

// The script in KX_SETUP_INPUT when it is set, else the terminal.
std::unique_ptr<ConsoleInput> inputFromEnvironment();

} // namespace setupui
