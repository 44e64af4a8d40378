#include "common/xml/Parser.h"

#include "common/Error.h"
#include "common/platform/Files.h"
#include "common/xml/LibxmlErrors.h"
#include "common/xml/Windows1252.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <mutex>
#include <optional>

namespace quelvane::xml {

namespace {

struct FreeParserContext {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

struct EntityDeclaration {
    std::string name;
    int line = 0;
};

// The elements a parse makes into the tree, where a reader wants only some: the path of the
// element being made, and how deep the parse is inside an element left out.
struct TreeFilter {
    std::span<const std::string_view> onlyPaths;
    std::string path;
    std::size_t depthLeftOut = 0;

    // Whether the element at `candidate` is on one of the paths or above one.
    bool wanted(std::string_view candidate) const
    {
        for (const std::string_view only : onlyPaths) {
            if (only.starts_with(candidate) && (only.size() == candidate.size() || only[candidate.size()] == '/'))
                return true;
        }
        return false;
    }
};

// Everything one parse reports, reached from libxml2's callbacks through the context's
// _private pointer.
struct ParseReport {
    ErrorLog errors;
    std::optional<EntityDeclaration> entity;
    TreeFilter filter;
};

ParseReport& reportOf(void* context)
{
    return *static_cast<ParseReport*>(static_cast<xmlParserCtxt*>(context)->_private);
}

void recordError(void* context, xmlErrorPtr error)
{
    if (error != nullptr)
        reportOf(context).errors.record(*error);
}

// A centre document has no use for entities, and declaring them is how a document reaches
// local files (external entities) or blows up in memory (nested expansion). The parse stops at
// the first declaration, before anything could refer to it.
void refuseEntity(void* context, const xmlChar* name)
{
    auto* parser = static_cast<xmlParserCtxt*>(context);
    ParseReport& report = reportOf(context);
    if (!report.entity)
        report.entity = EntityDeclaration {name != nullptr ? reinterpret_cast<const char*>(name) : "",
                                           parser->input != nullptr ? parser->input->line : 0};
    xmlStopParser(parser);
}

void onEntityDeclaration(void* context, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    refuseEntity(context, name);
}

void onUnparsedEntityDeclaration(void* context, const xmlChar* name, const xmlChar*, const xmlChar*, const xmlChar*)
{
    refuseEntity(context, name);
}

// libxml2 stops counting an element's line at 65535, and a large centre document is longer than
// that; the true line goes into the element's psvi pointer, which nothing else here uses.
void startElementNoting(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                        int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                        const xmlChar** attributes)
{
    xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaultedCount,
                          attributes);
    auto* parser = static_cast<xmlParserCtxt*>(context);
    if (parser->node != nullptr && parser->input != nullptr && parser->input->line >= USHRT_MAX)
        parser->node->psvi = reinterpret_cast<void*>(static_cast<std::intptr_t>(parser->input->line));
}

// The tree-building callbacks behind a TreeFilter: an element off the paths, and all that it
// holds, never reaches libxml2's tree builder. The root is always made, so that a document with
// another root says which.
void startElementFiltered(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                          int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                          const xmlChar** attributes)
{
    TreeFilter& filter = reportOf(context).filter;
    if (filter.depthLeftOut > 0) {
        ++filter.depthLeftOut;
        return;
    }
    const std::size_t parentLength = filter.path.size();
    filter.path += '/';
    filter.path += reinterpret_cast<const char*>(localName);
    if (parentLength > 0 && !filter.wanted(filter.path)) {
        filter.path.resize(parentLength);
        filter.depthLeftOut = 1;
        return;
    }
    startElementNoting(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaultedCount,
                       attributes);
}

void endElementFiltered(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri)
{
    TreeFilter& filter = reportOf(context).filter;
    if (filter.depthLeftOut > 0) {
        --filter.depthLeftOut;
        return;
    }
    filter.path.resize(filter.path.rfind('/'));
    xmlSAX2EndElementNs(context, localName, prefix, uri);
}

bool leftOut(void* context)
{
    return reportOf(context).filter.depthLeftOut > 0;
}

void charactersFiltered(void* context, const xmlChar* text, int length)
{
    if (!leftOut(context))
        xmlSAX2Characters(context, text, length);
}

void cdataFiltered(void* context, const xmlChar* text, int length)
{
    if (!leftOut(context))
        xmlSAX2CDataBlock(context, text, length);
}

void referenceFiltered(void* context, const xmlChar* name)
{
    if (!leftOut(context))
        xmlSAX2Reference(context, name);
}

void commentFiltered(void* context, const xmlChar* text)
{
    if (!leftOut(context))
        xmlSAX2Comment(context, text);
}

void instructionFiltered(void* context, const xmlChar* target, const xmlChar* data)
{
    if (!leftOut(context))
        xmlSAX2ProcessingInstruction(context, target, data);
}

xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

// The external entity loader is a process-wide setting of libxml2 with no per-parse
// equivalent. Every parse in this program must refuse external resources, so installing the
// refusing loader once, for the whole process, is the library's setup rather than state of
// ours; call_once makes that safe when documents are loaded from several threads.
void setUpLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalEntity);
        provideWindows1252();
    });
}

bool declaresEntities(const xmlDoc& doc)
{
    for (const xmlDtd* dtd : {doc.intSubset, doc.extSubset}) {
        if (dtd != nullptr && (dtd->entities != nullptr || dtd->pentities != nullptr))
            return true;
    }
    return false;
}

std::string notValid(const std::string& name, const std::string& detail)
{
    return "El archivo " + name + " no es un documento XML válido: " + detail;
}

std::string entityRefusal(const std::string& name, const std::optional<EntityDeclaration>& entity)
{
    std::string what = "entidades";
    if (entity && !entity->name.empty()) {
        what = "la entidad «" + entity->name + "»";
        if (entity->line > 0)
            what += " (línea " + std::to_string(entity->line) + ")";
    }
    return "El archivo " + name + " declara " + what
        + " en su DOCTYPE; un documento del centro no necesita entidades y no se carga.";
}

// The document in memory, handed to libxml2 in pieces as it would read a file: given the
// whole buffer at once, libxml2 first copies it into one of its own, and a large centre
// document would be held twice.
struct PieceReader {
    std::string_view left;
};

int readPiece(void* context, char* buffer, int length)
{
    auto& reader = *static_cast<PieceReader*>(context);
    const std::size_t count = std::min(reader.left.size(), static_cast<std::size_t>(std::max(length, 0)));
    if (count > 0)
        std::memcpy(buffer, reader.left.data(), count);
    reader.left.remove_prefix(count);
    return static_cast<int>(count);
}

int closeNothing(void*)
{
    return 0;
}

// A file handed to libxml2 as it asks for it. A failure is kept for the caller to throw, since
// nothing may be thrown through libxml2's C frames.
struct FileSource {
    platform::FileReader& reader;
    const std::function<void(std::string_view)>& seen;
    std::optional<std::string> failure;
};

int readFromFile(void* context, char* buffer, int length)
{
    auto& source = *static_cast<FileSource*>(context);
    try {
        const std::size_t count = source.reader.read(buffer, static_cast<std::size_t>(std::max(length, 0)));
        if (count > 0 && source.seen)
            source.seen(std::string_view(buffer, count));
        return static_cast<int>(count);
    } catch (const std::exception& failure) {
        source.failure = failure.what();
        return -1;
    }
}

LibxmlDocPtr parseFrom(xmlInputReadCallback read, void* source, const std::string& nameForMessages, Blanks blanks,
                       const std::function<void()>& afterReading, std::span<const std::string_view> onlyPaths = {})
{
    setUpLibxml();
    std::unique_ptr<xmlParserCtxt, FreeParserContext> parser(xmlNewParserCtxt());
    if (!parser || parser->sax == nullptr)
        throw Error("No hay memoria suficiente para leer el archivo " + nameForMessages + ".");
    ParseReport report;
    parser->_private = &report;
    parser->sax->serror = recordError;
    parser->sax->entityDecl = onEntityDeclaration;
    parser->sax->unparsedEntityDecl = onUnparsedEntityDeclaration;
    parser->sax->startElementNs = startElementNoting;
    if (!onlyPaths.empty()) {
        report.filter.onlyPaths = onlyPaths;
        parser->sax->startElementNs = startElementFiltered;
        parser->sax->endElementNs = endElementFiltered;
        // Whitespace between elements goes through ignorableWhitespace, which the blanks option
        // sets for itself.
        parser->sax->characters = charactersFiltered;
        parser->sax->ignorableWhitespace = charactersFiltered;
        parser->sax->cdataBlock = cdataFiltered;
        parser->sax->reference = referenceFiltered;
        parser->sax->comment = commentFiltered;
        parser->sax->processingInstruction = instructionFiltered;
    }
    ThreadErrorRedirect redirect(report.errors);

    // Never entity substitution (NOENT) nor DTD loading or validation: they would make libxml2
    // read files named by the document. COMPACT keeps short texts, most attribute values of a
    // centre document, inside their nodes instead of one allocation each; libxml2's own tree
    // calls know such nodes, and nothing here edits a parsed text in place. NOBLANKS drops only
    // whitespace between elements, never the text of an element that has no other content.
    const int options = XML_PARSE_NONET | XML_PARSE_COMPACT | (blanks == Blanks::Drop ? XML_PARSE_NOBLANKS : 0);
    LibxmlDocPtr doc(xmlCtxtReadIO(parser.get(), read, closeNothing, source, nullptr, nullptr, options));
    afterReading();

    if (report.entity || (doc && declaresEntities(*doc)))
        throw Error(entityRefusal(nameForMessages, report.entity));
    if (!doc) {
        const std::optional<LibxmlError> error = report.errors.mostTelling();
        throw Error(notValid(nameForMessages, error ? describe(*error) : "el analizador XML no dio más detalles"));
    }
    if (xmlDocGetRootElement(doc.get()) == nullptr)
        throw Error(notValid(nameForMessages, "no tiene elemento raíz"));
    return doc;
}

} // namespace

long lineOf(const _xmlNode* element)
{
    if (element->line < USHRT_MAX || element->type != XML_ELEMENT_NODE || element->psvi == nullptr)
        return element->line;
    return static_cast<long>(reinterpret_cast<std::intptr_t>(element->psvi));
}

void FreeLibxmlDoc::operator()(_xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

LibxmlDocPtr parseSafely(std::string_view bytes, const std::string& nameForMessages)
{
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw Error("El archivo " + nameForMessages + " es demasiado grande para leerlo como documento XML.");
    PieceReader reader {bytes};
    return parseFrom(readPiece, &reader, nameForMessages, Blanks::Keep, [] {});
}

LibxmlDocPtr parseFileSafely(const std::filesystem::path& file, const std::string& nameForMessages, Blanks blanks,
                             const std::function<void(std::string_view)>& seen,
                             std::span<const std::string_view> onlyPaths)
{
    platform::FileReader reader(file);
    FileSource source {reader, seen, std::nullopt};
    // A file that could not be read whole is reported as such, not as the malformed document
    // its first part may look like.
    return parseFrom(
        readFromFile, &source, nameForMessages, blanks,
        [&source] {
            if (source.failure)
                throw Error(*source.failure);
        },
        onlyPaths);
}

} // namespace quelvane::xml
