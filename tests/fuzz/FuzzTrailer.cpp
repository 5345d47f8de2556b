// SPDX-License-Identifier: MIT
// Fuzz target: the trailer reading rules, the field splitter and the record
// writer. Besides not crashing, a record made from fields must read back
// as those fields, and a file must read as its bytes do.
#include "branding/Trailer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// One scratch file, kept open and rewritten in place: truncating and
// closing a file for every input makes some file systems flush it each time.
struct ScratchFile {
    std::string Path;
    int Fd = -1;

    ScratchFile() {
        const char* folder = std::getenv("TMPDIR");
        Path = std::string(folder != nullptr && *folder ? folder : "/tmp") +
               "/mailvane-fuzz-trailer-XXXXXX";
        Fd = ::mkstemp(Path.data());
    }
    ~ScratchFile() {
        if (Fd >= 0) {
            ::close(Fd);
            ::unlink(Path.c_str());
        }
    }

    bool Hold(const std::string& bytes) const {
        return Fd >= 0 &&
               ::pwrite(Fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
               ::ftruncate(Fd, static_cast<off_t>(bytes.size())) == 0;
    }
};

void CheckFileRead(const std::string& bytes) {
    static const ScratchFile file;
    if (!file.Hold(bytes))
        return;
    const mailvane::Result<mailvane::TrailerText> read = mailvane::ReadTrailerText(file.Path);
    Require(read.Ok(), "a readable file gives no error");
    const mailvane::TrailerText fromBytes = mailvane::TrailerFromBytes(bytes);
    Require(read.Value().Found == fromBytes.Found && read.Value().Text == fromBytes.Text,
            "file and bytes read alike");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const mailvane::TrailerText trailer = mailvane::TrailerFromBytes(bytes);
    Require(trailer.Found || trailer.Text.empty(), "no record means no text");
    Require(trailer.Text.find('\0') == std::string::npos, "text stops at a zero byte");
    if (!trailer.Text.empty())
        Require(trailer.Text.size() >= 2 &&
                    trailer.Text.compare(trailer.Text.size() - 2, 2, "\r\n") == 0,
                "text ends in CR LF");

    std::vector<std::string> fields;
    mailvane::SplitFields('|', trailer.Text, fields);
    // The raw bytes with their first byte as the delimiter, too.
    if (size > 0)
        mailvane::SplitFields(bytes[0], bytes.substr(1), fields);

    const std::size_t recordSize = mailvane::TrailerRecordSize(bytes);
    Require(recordSize <= size, "record fits the image");
    if (recordSize > 0)
        Require(trailer.Found, "a whole record is also read as one");

    // Fields that can be stored read back unchanged after any prefix.
    std::vector<std::string> storable;
    for (const std::string& field : fields)
        if (mailvane::TrailerFieldStorable(field))
            storable.push_back(field);
    const std::string record = mailvane::MakeTrailerRecord(storable);
    const std::string image = bytes + record;
    if (!storable.empty()) {
        Require(mailvane::TrailerRecordSize(image) == record.size(), "record found at the end");
        std::vector<std::string> back;
        mailvane::SplitFields('|', mailvane::TrailerFromBytes(image).Text, back);
        Require(back == storable, "fields read back as written");
    }

    CheckFileRead(bytes);
    return 0;
}
