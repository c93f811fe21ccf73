/*
 * Supplies the console dialog's choices. ScriptInput splits KX_SETUP_INPUT at commas into a fixed
 * list read by index. TerminalInput polls a file descriptor, cuts what it reads into trimmed lines
 * and queues them. peekChoice never blocks while readLine waits, and inputFromEnvironment picks
 * which source to use.
 */
#include <setup/ui/console_input.h>

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace setupui {
namespace {

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

std::unique_ptr<ScriptInput> ScriptInput::parse(const std::string& script) {
  std::vector<std::string> choices;
  std::size_t start = 0;
  // The loop makes one pass past the last comma and drops empty pieces, so "a,,b," yields only a
  // and b.
  while (start <= script.size()) {
    const std::size_t comma = std::min(script.find(',', start), script.size());
    const std::string choice = trimmed(script.substr(start, comma - start));
    if (!choice.empty()) {
      choices.push_back(choice);
    }
    start = comma + 1;
  }
  return std::make_unique<ScriptInput>(std::move(choices));
}

std::optional<std::string> ScriptInput::peekChoice() {
  if (exhausted()) {
    return std::nullopt;
  }
  return choices_[next_];
}

void ScriptInput::takeChoice() {
  if (!exhausted()) {
    ++next_;
  }
}

bool TerminalInput::fill(int timeoutMs) {
  if (closed_) {
    return false;
  }
  pollfd poller{fd_, POLLIN, 0};
  const int ready = ::poll(&poller, 1, timeoutMs);
  // A timeout or an interrupted poll is not the end of input; any other poll error is.
  if (ready <= 0) {
    return !(ready < 0 && errno != EINTR);
  }
  char buffer[512];
  const ssize_t n = ::read(fd_, buffer, sizeof buffer);
  // End of file or a read error closes the input, keeping a last line that has no newline.
  if (n <= 0) {
    closed_ = true;
    if (!trimmed(pending_).empty()) {
      lines_.push_back(trimmed(pending_));
    }
    pending_.clear();
    return false;
  }
  pending_.append(buffer, static_cast<std::size_t>(n));
  for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
    lines_.push_back(trimmed(pending_.substr(0, end)));
    pending_.erase(0, end + 1);
  }
  return true;
}

std::optional<std::string> TerminalInput::peekChoice() {
  if (lines_.empty()) {
    fill(0);
  }
  // Blank lines are skipped as choices, but readLine returns them, so an empty line can answer an
  // OK box.
  while (!lines_.empty() && lines_.front().empty()) {
    lines_.erase(lines_.begin());
  }
  if (lines_.empty()) {
    return std::nullopt;
  }
  return lines_.front();
}

void TerminalInput::takeChoice() {
  if (!lines_.empty()) {
    lines_.erase(lines_.begin());
  }
}

std::optional<std::string> TerminalInput::readLine() {
  while (lines_.empty() && fill(-1)) {
  }
  if (lines_.empty()) {
    return std::nullopt;
  }
  std::string line = lines_.front();
  lines_.erase(lines_.begin());
  return line;
}

std::unique_ptr<ConsoleInput> inputFromEnvironment() {
  if (const char* script = std::getenv("KX_SETUP_INPUT")) {
    return ScriptInput::parse(script);
  }
  return std::make_unique<TerminalInput>();
}

} // namespace setupui
