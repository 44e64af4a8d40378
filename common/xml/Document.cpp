/*
 * Wraps libxml2 in a small DOM: Element reads and edits one node, and Document owns the xmlDoc and
 * loads, selects, builds and saves it. Selection splits an absolute path into element-name steps
 * and walks the tree depth first from the root, matching each step by name. Elements from
 * createElement wait under a fragment hung on the document's _private pointer until appendChild or
 * appendDocumentElement moves them. The Deleter frees that fragment before the document. Saving
 * serializes in the form that saveFormOf gives, through an atomic writer.
 */
#include "common/xml/Document.h"

#include "common/Error.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "common/xml/AttributeText.h"
#include "common/xml/Names.h"
#include "common/xml/Parser.h"
#include "common/xml/Serializer.h"
#include "common/xml/WritableText.h"

#include <cstdint>
#include <libxml/tree.h>

namespace quelvane::xml {

namespace {

bool isElement(const xmlNode* node)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE;
}

// Guards operations that change the tree: a null handle, or a node that is not an element, throws
// Error naming the operation.
void requireElement(const xmlNode* node, const char* operation)
{
    if (!isElement(node))
        throw Error(std::string("Operación XML sobre un elemento nulo: ") + operation + ".");
}

// Elements made by createElement wait under this fragment until they are appended, so that
// the document frees those never used. It hangs from the document's _private pointer, which
// libxml2 leaves to the application, and is freed just before the document.
xmlNode* holderOf(xmlDoc* doc)
{
    // The fragment is made on the first createElement, so a document that never creates elements
    // has none.
    if (doc->_private == nullptr) {
        doc->_private = xmlNewDocFragment(doc);
        if (doc->_private == nullptr)
            throw Error("No hay memoria suficiente para crear el elemento XML.");
    }
    return static_cast<xmlNode*>(doc->_private);
}

// Document order: a match's descendants come before its next sibling's. Stops once `found`
// holds `limit` elements.
void collect(xmlNode* parent, const std::vector<std::string_view>& steps, std::size_t depth, std::size_t limit,
             std::vector<Element>& found)
{
    // steps[0] is the root's name, which select matches; collect starts at depth 1. For
    // "/Centro/Materias/Materia", depth 1 matches Materias children of the root and depth 2
    // collects their Materia children.
    const std::string_view step = steps[depth];
    const bool last = depth + 1 == steps.size();
    // The limit is checked before each child, so with a limit of 1 every level of the recursion
    // stops once the first match is in `found`.
    for (xmlNode* child = parent->children; child != nullptr && found.size() < limit; child = child->next) {
        if (!isElement(child) || !nameIs(child->name, child->ns, step))
            continue;
        if (last)
            found.emplace_back(child);
        else
            collect(child, steps, depth + 1, limit, found);
    }
}

// Example: "/Centro/Materias" yields {"Centro", "Materias"}. "", "/", "Centro", "/A//B" and "/A/"
// all reach the throw, since an empty step breaks out of the loop.
std::vector<std::string_view> stepsOf(std::string_view absolutePath)
{
    std::vector<std::string_view> steps;
    if (absolutePath.size() > 1 && absolutePath.front() == '/') {
        std::size_t begin = 1;
        while (true) {
            const std::size_t end = absolutePath.find('/', begin);
            // When no slash remains, end is npos and substr takes the rest of the path.
            const std::string_view step = absolutePath.substr(begin, end - begin);
            if (step.empty())
                break;
            steps.push_back(step);
            if (end == std::string_view::npos)
                return steps;
            begin = end + 1;
        }
    }
    throw Error("La ruta XML \"" + std::string(absolutePath)
                + "\" no es una ruta absoluta de nombres de elemento como \"/Centro/Materias/Materia\".");
}

std::vector<Element> select(xmlDoc* doc, std::string_view absolutePath, std::size_t limit)
{
    const std::vector<std::string_view> steps = stepsOf(absolutePath);
    std::vector<Element> found;
    xmlNode* root = xmlDocGetRootElement(doc);
    // A root of another name is no match rather than an error. The path is split first, so a
    // malformed path throws even on a document without a root.
    if (root == nullptr || !nameIs(root->name, root->ns, steps.front()))
        return found;
    if (steps.size() == 1)
        found.emplace_back(root);
    else
        collect(root, steps, 1, limit, found);
    return found;
}

} // namespace

std::string Element::name() const
{
    if (node_ == nullptr)
        return {};
    return qualifiedName(node_->name, node_->ns);
}

long Element::line() const
{
    if (node_ == nullptr)
        return 0;
    return lineOf(node_);
}

std::string Element::attribute(std::string_view name) const
{
    // Unlike xml::attributeValue, the text comes back as stored, in UTF-8, neither trimmed nor
    // converted.
    return withAttributeText(node_, name, [](std::string_view text) { return std::string(text); });
}

bool Element::hasAttribute(std::string_view name) const
{
    return findAttribute(node_, name) != nullptr;
}

void Element::setAttribute(std::string_view name, std::string_view value)
{
    // The name and the value are both checked before xmlSetNsProp, so a rejected name or value
    // leaves the element unchanged.
    requireElement(node_, "setAttribute");
    const std::string nameText(name);
    if (xmlValidateName(reinterpret_cast<const xmlChar*>(nameText.c_str()), 0) != 0)
        throw Error("\"" + nameText + "\" no es un nombre de atributo XML válido.");
    if (const std::optional<std::string> reason = unwritableReason(value))
        throw Error("El valor del atributo " + nameText + " del elemento " + this->name() + " " + *reason + ".");
    const std::string valueText(value);
    // No namespace: the attribute is found and replaced by its whole name, or appended last.
    if (xmlSetNsProp(node_, nullptr, reinterpret_cast<const xmlChar*>(nameText.c_str()),
                     reinterpret_cast<const xmlChar*>(valueText.c_str()))
        == nullptr)
        throw Error("No se pudo poner el atributo " + nameText + " al elemento " + this->name() + ".");
}

Element Element::parent() const
{
    // A node whose parent is the document node rather than an element reports a null element.
    if (node_ == nullptr || !isElement(node_->parent))
        return Element();
    return Element(node_->parent);
}

namespace {

Element elementFrom(xmlNode* node, std::string_view name)
{
    // Scans from `node` along its siblings, so firstChild passes the first child and nextSibling
    // the node after this one; nodes that are not elements are skipped.
    for (; node != nullptr; node = node->next)
        if (isElement(node) && nameIs(node->name, node->ns, name))
            return Element(node);
    return Element();
}

} // namespace

Element Element::firstChild(std::string_view name) const
{
    return isElement(node_) ? elementFrom(node_->children, name) : Element();
}

Element Element::nextSibling(std::string_view name) const
{
    return isElement(node_) ? elementFrom(node_->next, name) : Element();
}

void Element::appendChild(Element child)
{
    requireElement(node_, "appendChild");
    requireElement(child.node_, "appendChild");
    if (child.node_->doc != node_->doc)
        throw Error("El elemento " + child.name() + " pertenece a otro documento XML.");
    // Walking up from this node refuses to append an element to itself or to one of its
    // descendants, which would make a cycle.
    for (const xmlNode* ancestor = node_; ancestor != nullptr; ancestor = ancestor->parent) {
        if (ancestor == child.node_)
            throw Error("El elemento " + child.name() + " no puede colocarse dentro de sí mismo.");
    }
    // Unlinking first takes the child out of the creation fragment or its earlier parent, so
    // appendChild moves an element rather than sharing it.
    xmlUnlinkNode(child.node_);
    xmlAddChild(node_, child.node_);
}

void Document::Deleter::operator()(_xmlDoc* doc) const
{
    if (doc == nullptr)
        return;
    // The fragment hangs from _private, outside the document's tree, so it is freed here, together
    // with any created elements that were never appended.
    if (doc->_private != nullptr)
        xmlFreeNode(static_cast<xmlNode*>(doc->_private));
    doc->_private = nullptr;
    xmlFreeDoc(doc);
}

Document::Document()
    : doc_(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")))
{
    // If xmlNewDoc returns null, the constructor throws rather than leave a Document with no
    // xmlDoc.
    if (!doc_)
        throw Error("No hay memoria suficiente para crear un documento XML.");
}

Document::Document(_xmlDoc* doc)
    : doc_(doc)
{
}

Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

Document Document::load(const std::filesystem::path& file)
{
    // load keeps the whitespace between elements (Blanks::Keep), while loadForReading drops it;
    // both parse through parseFileSafely with the path's text for messages.
    return Document(parseFileSafely(file, platform::pathText(file), Blanks::Keep, {}).release());
}

Document Document::loadForReading(const std::filesystem::path& file, const std::function<void(std::string_view)>& seen,
                                  std::span<const std::string_view> onlyPaths)
{
    return Document(parseFileSafely(file, platform::pathText(file), Blanks::Drop, seen, onlyPaths).release());
}

Document Document::parse(std::string_view bytes, const std::string& nameForMessages)
{
    return Document(parseSafely(bytes, nameForMessages).release());
}

std::vector<Element> Document::selectNodes(std::string_view absolutePath) const
{
    // With SIZE_MAX, collect has no practical limit; selectSingleNode passes 1, so the walk stops
    // at the first match.
    return select(doc_.get(), absolutePath, SIZE_MAX);
}

Element Document::selectSingleNode(std::string_view absolutePath) const
{
    const std::vector<Element> found = select(doc_.get(), absolutePath, 1);
    return found.empty() ? Element() : found.front();
}

Element Document::documentElement() const
{
    return Element(xmlDocGetRootElement(doc_.get()));
}

void Document::removeDocumentElement()
{
    xmlNode* root = xmlDocGetRootElement(doc_.get());
    if (root == nullptr)
        return;
    // The root is unlinked before it is freed, so the document no longer points at the freed node.
    xmlUnlinkNode(root);
    xmlFreeNode(root);
}

void Document::appendDocumentElement(Element element)
{
    requireElement(element.node(), "appendDocumentElement");
    if (element.node()->doc != doc_.get())
        throw Error("El elemento " + element.name() + " pertenece a otro documento XML.");
    // Only one root is allowed; removeDocumentElement must come first to replace it.
    if (xmlDocGetRootElement(doc_.get()) != nullptr)
        throw Error("El documento XML ya tiene elemento raíz; no se puede añadir " + element.name() + ".");
    xmlUnlinkNode(element.node());
    // Adding to the document node itself makes the element the root, after any document-level
    // nodes already there.
    xmlAddChild(reinterpret_cast<xmlNode*>(doc_.get()), element.node());
}

Element Document::createElement(std::string_view name)
{
    const std::string nameText(name);
    if (xmlValidateName(reinterpret_cast<const xmlChar*>(nameText.c_str()), 0) != 0)
        throw Error("\"" + nameText + "\" no es un nombre de elemento XML válido.");
    xmlNode* node = xmlNewDocNode(doc_.get(), nullptr, reinterpret_cast<const xmlChar*>(nameText.c_str()), nullptr);
    if (node == nullptr)
        throw Error("No hay memoria suficiente para crear el elemento XML " + nameText + ".");
    // Parked under the holder until appended, so the document frees it even if it is never used.
    xmlAddChild(holderOf(doc_.get()), node);
    return Element(node);
}

std::string Document::serialize() const
{
    // serialize and save both take the encoding and declaration from saveFormOf.
    const SaveForm form = saveFormOf(doc_.get());
    return serializeDocument(doc_.get(), form.encoding, form.declaration);
}

void Document::save(const std::filesystem::path& file) const
{
    // Written in pieces of a megabyte or so: a large timetable document is never whole in
    // memory, and a small one is one write, as with atomicWriteFile.
    constexpr std::size_t piece = 1 << 20;
    platform::AtomicFileWriter writer(file);
    std::string pending;
    pending.reserve(piece);
    const SaveForm form = saveFormOf(doc_.get());
    serializeDocument(doc_.get(), form.encoding, form.declaration, [&](std::string_view bytes) {
        pending.append(bytes);
        // Example: pieces gather until at least 1 << 20 = 1048576 bytes are pending, which are
        // then written and cleared. A smaller document reaches the file only through the final
        // write.
        if (pending.size() >= piece) {
            writer.write(pending);
            pending.clear();
        }
    });
    // The remainder, possibly empty, is written before commit. If serialization or a write throws,
    // commit is never reached.
    writer.write(pending);
    writer.commit();
}

std::string Document::declaredEncoding() const
{
    return saveFormOf(doc_.get()).encoding;
}

} // namespace quelvane::xml
