#pragma once

#include "common/xml/Document.h"

#include <filesystem>
#include <memory>

// Saving a document while the last children of one of its elements are still being made: the
// tree up to them is written first, then each batch of leaves goes straight to the file as it is
// handed over, so that a document of a hundred megabytes is never whole in memory. The saved
// bytes are those that Document::save writes once LeafElements::appendTo has put the same leaves
// under that element, in every encoding; and as with Document::save, the file is complete or
// unchanged: it takes the place of an earlier one only at commit(), and a save dropped without
// commit() leaves nothing behind.
namespace quelvane::xml {

class LeafElements;

class StreamedSave {
public:
    // Starts saving `document` to `file`, with `parent` to receive the leaves after the children
    // it has. The document must not change until commit(). Throws quelvane::Error when the file
    // cannot be made or the document cannot be written.
    StreamedSave(Document& document, Element parent, const std::filesystem::path& file);
    ~StreamedSave();
    StreamedSave(const StreamedSave&) = delete;
    StreamedSave& operator=(const StreamedSave&) = delete;

    // The leaves added so far, after those handed over before; `leaves` is empty again.
    void append(LeafElements& leaves);
    // The rest of the document, and the file in place.
    void commit();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace quelvane::xml
