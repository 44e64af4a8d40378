#include "common/xml/StreamedSave.h"

#include "common/Error.h"
#include "common/platform/Files.h"
#include "common/xml/LeafElements.h"
#include "common/xml/Serializer.h"
#include "common/xml/Windows1252.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <functional>
#include <libxml/encoding.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <optional>
#include <string>
#include <string_view>

namespace quelvane::xml {

namespace {

using Sink = std::function<void(std::string_view)>;

std::string failure(const std::string& detail)
{
    return "No se pudo escribir el documento XML: " + detail;
}

// Writes in pieces of a megabyte or so: few writes, and no more than a piece held.
class PieceWriter {
public:
    explicit PieceWriter(const std::filesystem::path& file)
        : file_(file)
    {
    }

    void write(std::string_view bytes)
    {
        if (pending_.empty() && bytes.size() >= piece) {
            file_.write(bytes);
            return;
        }
        pending_.append(bytes);
        if (pending_.size() >= piece) {
            file_.write(pending_);
            pending_.clear();
        }
    }

    void commit()
    {
        file_.write(pending_);
        pending_.clear();
        file_.commit();
    }

private:
    static constexpr std::size_t piece = 1 << 20;
    platform::AtomicFileWriter file_;
    std::string pending_;
};

// UTF-8 turned into a document's encoding as libxml2 turns it when it saves: through an output
// buffer over the encoding's handler, where a character that the encoding lacks becomes a
// character reference. What a handler writes as it starts (a byte order mark) is left out: the
// document's own beginning has it already.
class Encoder {
public:
    Encoder(const std::string& encoding, Sink sink)
        : sink_(std::move(sink))
    {
        provideWindows1252();
        xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(encoding.c_str());
        if (handler == nullptr)
            throw Error(failure("la codificación " + encoding + " no está disponible"));
        // The buffer owns the handler from here on, also when it cannot be made.
        buffer_ = xmlOutputBufferCreateIO(deliver, nullptr, this, handler);
        if (buffer_ == nullptr)
            throw Error("No hay memoria suficiente para escribir el documento XML.");
        if (buffer_->conv != nullptr)
            xmlBufShrink(buffer_->conv, xmlBufUse(buffer_->conv));
    }

    ~Encoder()
    {
        // Closing would flush what is pending: after a failure nothing more may reach the sink.
        buffer_->writecallback = nullptr;
        xmlOutputBufferClose(buffer_);
    }

    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    void write(std::string_view utf8)
    {
        while (!utf8.empty()) {
            const std::size_t size = std::min<std::size_t>(utf8.size(), INT_MAX / 2);
            check(xmlOutputBufferWrite(buffer_, static_cast<int>(size), utf8.data()));
            utf8.remove_prefix(size);
        }
    }

    void flush() { check(xmlOutputBufferFlush(buffer_)); }

private:
    static int deliver(void* context, const char* bytes, int length)
    {
        auto* self = static_cast<Encoder*>(context);
        try {
            self->sink_(std::string_view(bytes, static_cast<std::size_t>(length)));
            return length;
        } catch (...) {
            if (!self->failure_)
                self->failure_ = std::current_exception();
            return -1;
        }
    }

    void check(int result)
    {
        if (failure_)
            std::rethrow_exception(failure_);
        if (result < 0 || buffer_->error != 0)
            throw Error(failure("no se pudo convertir el texto a la codificación del documento"));
    }

    Sink sink_;
    std::exception_ptr failure_;
    xmlOutputBufferPtr buffer_ = nullptr;
};

std::string encoded(const std::string& encoding, std::string_view utf8)
{
    std::string bytes;
    Encoder encoder(encoding, [&bytes](std::string_view piece) { bytes.append(piece); });
    encoder.write(utf8);
    encoder.flush();
    return bytes;
}

bool isUtf8(const std::string& encoding)
{
    return encoding.empty() || xmlParseCharEncoding(encoding.c_str()) == XML_CHAR_ENCODING_UTF8;
}

// Whether text can be turned into the encoding piece by piece, each piece on its own, with the
// bytes of the whole. It cannot where the encoding keeps a state from one character to the next
// (shifts between character sets, as in ISO-2022-JP or UTF-7).
bool encodesPieceByPiece(const std::string& encoding)
{
    static constexpr std::string_view pieces[]
        = {"<a b=\"A\xE2\x82\xAC\xC3\xB1", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE8\xAA\x9E\xF0\x9D\x84\x9E\"/>"};
    std::string whole;
    std::string oneByOne;
    for (const std::string_view piece : pieces) {
        whole += piece;
        oneByOne += encoded(encoding, piece);
    }
    return encoded(encoding, whole) == oneByOne;
}

// A text node appended to `parent` for as long as it lives, whose text the serializer writes as
// it stands: the place of the leaves in the saved bytes. Linked by hand, since appending a text
// node after another of the same kind would merge the two.
class Hole {
public:
    explicit Hole(xmlNode* parent)
        : node_(xmlNewDocText(parent->doc, reinterpret_cast<const xmlChar*>("")))
    {
        if (node_ == nullptr)
            throw Error("No hay memoria suficiente para escribir el documento XML.");
        node_->name = xmlStringTextNoenc;
        node_->parent = parent;
        node_->prev = parent->last;
        if (parent->last != nullptr)
            parent->last->next = node_;
        else
            parent->children = node_;
        parent->last = node_;
    }

    ~Hole()
    {
        xmlUnlinkNode(node_);
        xmlFreeNode(node_);
    }

    Hole(const Hole&) = delete;
    Hole& operator=(const Hole&) = delete;

    void fill(const char* text) { xmlNodeSetContent(node_, reinterpret_cast<const xmlChar*>(text)); }

private:
    xmlNode* node_;
};

// The saved bytes before and after the place of the leaves.
struct Surroundings {
    std::string before;
    std::string after;
};

// Taken from the saved bytes of the document with an empty hole: the UTF-8 text that follows
// the hole is found by comparing the bytes as libxml2 has them before encoding, with the hole
// empty and with one letter in it (the hole lies between a '>' and a '<', so the place where the
// two differ is the hole's). Encoded, that text must end the saved bytes; the rest comes before.
// Nothing where that does not hold.
std::optional<Surroundings> surroundingsOf(xmlDoc* doc, xmlNode* parent, const SaveForm& form)
{
    Hole hole(parent);
    std::string saved = serializeDocument(doc, form.encoding, form.declaration);
    const std::string empty = serializeDocument(doc, std::string(), false);
    hole.fill("A");
    const std::string filled = serializeDocument(doc, std::string(), false);

    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(empty.begin(), empty.end(), filled.begin(), filled.end()).first - empty.begin());
    const std::string_view after = std::string_view(empty).substr(at);
    if (filled.size() != empty.size() + 1 || std::string_view(filled).substr(at + 1) != after)
        throw Error("El elemento que recibe los elementos del documento XML no está en el documento.");
    std::string afterBytes = isUtf8(form.encoding) ? std::string(after) : encoded(form.encoding, after);
    if (saved.size() < afterBytes.size() || !std::string_view(saved).ends_with(afterBytes))
        return std::nullopt;
    saved.resize(saved.size() - afterBytes.size());
    return Surroundings {std::move(saved), std::move(afterBytes)};
}

} // namespace

struct StreamedSave::State {
    State(xmlDoc* document, xmlNode* element, const std::filesystem::path& target)
        : doc(document)
        , parent(element)
        , form(saveFormOf(document))
        , file(target)
    {
    }

    xmlDoc* doc;
    xmlNode* parent;
    SaveForm form;
    PieceWriter file;
    // Streaming: the bytes around the leaves, and the encoder of the leaves where the document
    // is not UTF-8. Otherwise the leaves go into the tree and the document is saved whole at
    // commit(), as Document::save does.
    std::optional<Surroundings> surroundings;
    std::optional<Encoder> encoder;
    bool started = false; // the bytes before the leaves are written
    bool broken = false; // a failure came half way through a write
};

StreamedSave::StreamedSave(Document& document, Element parent, const std::filesystem::path& file)
{
    xmlNode* node = parent.node();
    const xmlNode* root = document.documentElement().node();
    if (node == nullptr || node->type != XML_ELEMENT_NODE || root == nullptr || node->doc != root->doc)
        throw Error("Operación XML sobre un elemento nulo o de otro documento: StreamedSave.");
    state_ = std::make_unique<State>(node->doc, node, file);
    State& state = *state_;
    const bool utf8 = isUtf8(state.form.encoding);
    if (utf8 || encodesPieceByPiece(state.form.encoding))
        state.surroundings = surroundingsOf(state.doc, node, state.form);
    if (state.surroundings && !utf8)
        state.encoder.emplace(state.form.encoding, [&state](std::string_view bytes) { state.file.write(bytes); });
}

StreamedSave::~StreamedSave() = default;

void StreamedSave::append(LeafElements& leaves)
{
    State& state = *state_;
    if (state.broken)
        throw Error(failure("una escritura anterior falló"));
    if (leaves.size() == 0)
        return;
    if (!state.surroundings) {
        leaves.appendTo(Element(state.parent));
        return;
    }
    state.broken = true;
    if (!state.started) {
        state.file.write(state.surroundings->before);
        state.started = true;
    }
    if (state.encoder)
        state.encoder->write(leaves.markup_.view());
    else
        state.file.write(leaves.markup_.view());
    leaves.markup_.rewind();
    leaves.count_ = 0;
    state.broken = false;
}

void StreamedSave::commit()
{
    State& state = *state_;
    if (state.broken)
        throw Error(failure("una escritura anterior falló"));
    state.broken = true;
    if (state.started) {
        if (state.encoder)
            state.encoder->flush();
        state.file.write(state.surroundings->after);
    } else {
        // Nothing streamed: the document as it stands, leaves appended to the tree included.
        serializeDocument(state.doc, state.form.encoding, state.form.declaration,
                          [&state](std::string_view bytes) { state.file.write(bytes); });
    }
    state.file.commit();
    state.broken = false;
}

} // namespace quelvane::xml
