#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "setup/payload/SetupImage.h"

namespace setup {

struct ExtractOutcome {
    enum class Kind {
        Done,
        Broken,            // the archive cannot be read, or holds what an installation cannot
        ChecksumMismatch,  // the archive's bytes are not those the trailer names
        UnsafeEntry,       // an entry would be written outside the folder
        WriteFailed,       // the folder could not take a file: `error` and `path` say why
    };
    Kind kind = Kind::Done;
    QString detail;  // for Broken and UnsafeEntry: what is wrong, naming the entry
    int error = 0;   // errno, for WriteFailed
    QString path;    // the file or folder that could not be written, for WriteFailed

    bool ok() const { return kind == Kind::Done; }
};

// Unpacks the payload of `image` into the existing, empty `folder`: folders, regular files
// (0755 when executable in the archive, else 0644) and symbolic links that point down into the
// folder; any other entry, a name that could land outside, or a name that comes twice is
// refused. Files are flushed to the disk (fsync), folders too. The archive's SHA-256 is taken
// over all of its bytes as they are read, so a mismatch is found even when the archive ends
// early. `progress` hears the share of the archive read so far, from 0 to 1. What was
// unpacked stays when it fails; the caller removes the folder.
ExtractOutcome extractPayload(const SetupImage& image, const QString& folder,
                              const std::function<void(double)>& progress = {});

// The names of the files at the top of the payload (the programs, in archive order), read
// without unpacking anything; empty when the archive cannot be read.
QStringList payloadPrograms(const SetupImage& image);

}  // namespace setup
