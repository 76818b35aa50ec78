// A file of the program's own in the temporary folder ($TMPDIR, else /tmp), for a run that
// needs a file by name: made with mkstemp, so no file or link planted under a guessed name
// is ever opened, and removed when the object goes.
#pragma once

#include <string>

namespace zb::files {

class TempFile {
  public:
    // Writes `text` into a new file named after `prefix`; throws std::runtime_error saying
    // why when the temporary folder cannot take it.
    TempFile(const std::string& prefix, const std::string& text);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace zb::files
