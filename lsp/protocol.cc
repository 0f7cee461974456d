// The framing of the protocol's messages: a header of "Name: value" lines,
// one of them Content-Length, an empty line, then that many bytes of JSON.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "lsp/lsp.h"

namespace Lsp {

namespace {

constexpr std::size_t Chunk = 65536;
// What the buffer may keep of its capacity once its message is taken.
constexpr std::size_t KeptCapacity = std::size_t{1} << 20;

// The value of the last Content-Length line of a header, matched without
// regard to case; -1 when there is none or it is no decimal number. A line
// may carry junk in front of the name (the tail of a body that was shorter
// than its header said): the name is searched, not matched at the start.
long long ContentLength(std::string_view header) {
  static constexpr std::string_view name = "content-length:";
  long long found = -1;
  for (std::size_t i = 0; i + name.size() <= header.size(); ++i) {
    std::size_t k = 0;
    while (k < name.size() && std::tolower(static_cast<unsigned char>(header[i + k])) == name[k]) ++k;
    if (k < name.size()) continue;
    std::size_t p = i + name.size();
    while (p < header.size() && (header[p] == ' ' || header[p] == '\t')) ++p;
    long long n = 0;
    std::size_t digits = 0;
    for (; p < header.size() && header[p] >= '0' && header[p] <= '9'; ++p, ++digits) {
      if (n > static_cast<long long>(MaxBody)) continue;  // far too large already: stays too large
      n = n * 10 + (header[p] - '0');
    }
    while (p < header.size() && (header[p] == ' ' || header[p] == '\t')) ++p;
    bool endOfLine = p == header.size() || header[p] == '\r' || header[p] == '\n';
    found = digits > 0 && endOfLine ? n : -1;
  }
  return found;
}

bool WriteAll(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t n = write(fd, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool Reader::Fill() {
  if (ended_) return false;
  char tmp[Chunk];
  for (;;) {
    ssize_t n = read(fd_, tmp, sizeof tmp);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    buf_.append(tmp, static_cast<std::size_t>(n));
    return true;
  }
}

Reader::Got Reader::Next(std::string& body) {
  bool junk = false;  // header bytes dropped without their end in sight
  for (;;) {
    // The bytes taken go; a large buffer left behind by a large message shrinks.
    if (at_ > 0 && at_ * 2 >= buf_.size()) {
      buf_.erase(0, at_);
      at_ = 0;
      if (buf_.capacity() > KeptCapacity && buf_.size() < KeptCapacity / 2) buf_.shrink_to_fit();
    }
    std::size_t end = buf_.find("\r\n\r\n", at_);
    if (end == std::string::npos) {
      if (buf_.size() - at_ > MaxHeader) {
        // No header ends here: all but the last bytes go, which may start one.
        at_ = buf_.size() - 3;
        junk = true;
        continue;
      }
      if (!Fill()) return junk ? Got::Bad : Got::End;
      continue;
    }
    if (junk || end - at_ > MaxHeader) {
      at_ = end + 4;
      return Got::Bad;
    }
    long long length = ContentLength(std::string_view(buf_).substr(at_, end - at_));
    at_ = end + 4;
    if (length < 0) return Got::Bad;
    auto n = static_cast<std::size_t>(length);
    if (n > MaxBody) {
      // Too large to keep: read and dropped as it comes.
      while (n > 0) {
        std::size_t have = buf_.size() - at_;
        std::size_t take = have < n ? have : n;
        at_ += take;
        n -= take;
        if (n == 0) break;
        buf_.clear();
        at_ = 0;
        if (!Fill()) return Got::End;
      }
      return Got::Bad;
    }
    while (buf_.size() - at_ < n)
      if (!Fill()) return Got::End;
    body.assign(buf_, at_, n);
    at_ += n;
    return Got::Message;
  }
}

std::string Frame(const Json& message) {
  // Invalid UTF-8 from a source (a string literal named in a message) is
  // replaced, not a reason to fail.
  std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

int Serve(int in, int out) {
  Reader reader(in);
  Server server;
  std::string body;
  std::vector<Json> answers;
  for (;;) {
    Reader::Got got = reader.Next(body);
    if (got == Reader::Got::End) break;
    answers.clear();
    if (got == Reader::Got::Bad)
      answers.push_back(Server::BadFrame());
    else
      server.Handle(body, answers);
    for (const Json& a : answers)
      if (!WriteAll(out, Frame(a))) return 1;
    if (server.Done()) break;
    if (body.capacity() > KeptCapacity) std::string().swap(body);
  }
  return server.Status();
}

}  // namespace Lsp
