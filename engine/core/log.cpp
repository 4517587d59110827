// The engine log: default stderr sink and the test capture.
#include "engine/core/log.h"

#include <cstdio>

namespace engine {
namespace {

// Sends each line that reaches the minimum level to one process-wide sink, by default stderr,
// where the text is printed by length because a string_view need not end in a null. LogCapture
// swaps in a sink of its own and puts the old one back.
void StderrSink(LogLevel level, std::string_view text) {
  std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
}

// Built on first use, so static initialisers elsewhere can log already.
Log::Sink& CurrentSink() {
  static Log::Sink sink = StderrSink;
  return sink;
}

LogLevel& MinimumLevel() {
  static LogLevel level = LogLevel::Info;
  return level;
}

}  // namespace

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
  if (static_cast<int>(level) < static_cast<int>(MinimumLevel())) return;
  // An empty sink discards the line.
  if (CurrentSink()) CurrentSink()(level, text);
}

Log::Sink Log::SetSink(Sink sink) {
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

void Log::SetMinimumLevel(LogLevel level) {
  MinimumLevel() = level;
}

LogCapture::LogCapture() {
  // The sink holds this object's address, so nested captures must end in reverse order. The text
  // is copied because the view may not outlive the call.
  previous_ = Log::SetSink([this](LogLevel level, std::string_view text) {
    entries_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() {
  Log::SetSink(std::move(previous_));
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
  int n = 0;
  for (const auto& e : entries_) n += (e.level == level && e.text == text) ? 1 : 0;
  return n;
}

int LogCapture::CountLevel(LogLevel level) const {
  int n = 0;
  for (const auto& e : entries_) n += e.level == level ? 1 : 0;
  return n;
}

}  // namespace engine
