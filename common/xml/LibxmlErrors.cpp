/*
 * Turns what libxml2 reports into our own messages. Errors reach ErrorLog::record either from a
 * parser's callback or, for errors raised outside a parser context, through the per-thread handler
 * that ThreadErrorRedirect installs for as long as it lives. record drops warnings and makes the
 * text one clean UTF-8 line. mostTelling then picks the error that explains a failure, and
 * describe/explain turn it into a Spanish sentence, with a position when there is one.
 */
#include "common/xml/LibxmlErrors.h"

#include "common/text/Utf8.h"

#include <libxml/xmlerror.h>
#include <string_view>

namespace quelvane::xml {

namespace {

// The handler that ThreadErrorRedirect installs; libxml2 passes the ErrorLog given to the redirect
// back as `log`, and a null error is ignored.
void recordInLog(void* log, xmlErrorPtr error)
{
    if (error != nullptr)
        static_cast<ErrorLog*>(log)->record(*error);
}

// libxml2 quotes the document in some messages ("Comment not terminated <!--..."), cut after a
// number of bytes that may fall inside a character, and what it quotes need not be UTF-8 at all.
// Our messages are UTF-8: a line break becomes a blank and a byte that is no character a '?'.
std::string messageText(std::string_view raw)
{
    std::string cleaned;
    while (!raw.empty()) {
        const text::Utf8Sequence sequence = text::decodeUtf8(raw);
        // A sequence that decodes to no character becomes a single '?', whatever number of bytes
        // it spans; a line break is one byte, so it is replaced by exactly one blank.
        if (sequence.kind != text::Utf8Sequence::Kind::Character)
            cleaned += '?';
        else if (raw.front() == '\n')
            cleaned += ' ';
        else
            cleaned.append(raw.substr(0, sequence.length));
        raw.remove_prefix(sequence.length);
    }
    // Trailing blanks go, among them the blank left by the line break that ends libxml2's
    // messages.
    while (!cleaned.empty() && cleaned.back() == ' ')
        cleaned.pop_back();
    return cleaned;
}

} // namespace

void ErrorLog::record(const _xmlError& error)
{
    // Warnings (an undeclared entity in a document with an external DTD, for one) do not stop
    // the load and say nothing the user needs.
    if (error.level < XML_ERR_ERROR)
        return;
    LibxmlError entry;
    // Some messages run over two lines ("... indicate encoding !\nBytes: 0xED ..."); ours are
    // one line.
    if (error.message != nullptr)
        entry.message = messageText(error.message);
    // The line and int2 fields are copied as libxml2 gives them; a zero line is taken as no
    // position.
    entry.code = error.code;
    entry.line = error.line;
    entry.column = error.int2;
    // Only XML_ERR_FATAL marks an error fatal; errors of level XML_ERR_ERROR are kept too, so that
    // mostTelling can fall back on them.
    entry.fatal = error.level == XML_ERR_FATAL;
    errors_.push_back(std::move(entry));
}

std::optional<LibxmlError> ErrorLog::mostTelling() const
{
    if (errors_.empty())
        return std::nullopt;
    // With no fatal error, the first error recorded stands.
    auto chosen = errors_.begin();
    for (auto it = errors_.begin(); it != errors_.end(); ++it) {
        if (it->fatal) {
            chosen = it;
            break;
        }
    }
    LibxmlError result = *chosen;
    if (result.line <= 0) {
        for (auto it = chosen; it != errors_.end(); ++it) {
            if (it->line > 0) {
                result.line = it->line;
                result.column = it->column;
                break;
            }
        }
    }
    return result;
}

// The handler and context in force are saved so the destructor can put them back; redirects on one
// thread nest only when destroyed in reverse order.
ThreadErrorRedirect::ThreadErrorRedirect(ErrorLog& log)
    : previousContext_(xmlStructuredErrorContext)
    , previousHandler_(xmlStructuredError)
{
    // Until destruction, errors raised on this thread without a parser context are recorded in
    // `log`, which must outlive this object.
    xmlSetStructuredErrorFunc(&log, recordInLog);
}

ThreadErrorRedirect::~ThreadErrorRedirect()
{
    // Puts back the saved handler and context.
    xmlSetStructuredErrorFunc(previousContext_, previousHandler_);
}

std::string explain(const LibxmlError& error)
{
    struct Explanation {
        int code;
        const char* text;
    };
    // The errors a centre document edited by hand or saved by another program runs into.
    static constexpr Explanation explanations[] = {
        {XML_ERR_NO_MEMORY, "no hay memoria suficiente para leerlo"},
        {XML_ERR_DOCUMENT_START, "no empieza por un elemento XML (el primer «<» no está donde debería)"},
        {XML_ERR_DOCUMENT_EMPTY, "está vacío o no contiene ningún elemento"},
        {XML_ERR_DOCUMENT_END, "hay contenido después del final del elemento raíz"},
        {XML_ERR_EXTRA_CONTENT, "hay contenido después del final del elemento raíz"},
        {XML_ERR_INVALID_HEX_CHARREF, "una referencia a un carácter (&#x…;) no es válida"},
        {XML_ERR_INVALID_DEC_CHARREF, "una referencia a un carácter (&#…;) no es válida"},
        {XML_ERR_INVALID_CHARREF, "una referencia a un carácter (&#…;) no es válida"},
        {XML_ERR_INVALID_CHAR, "hay un carácter que XML no admite"},
        {XML_ERR_ENTITYREF_NO_NAME, "hay un «&» suelto; en XML se escribe «&amp;»"},
        {XML_ERR_ENTITYREF_SEMICOL_MISSING,
         "hay un «&» suelto o una referencia sin «;»; en XML «&» se escribe «&amp;»"},
        {XML_ERR_UNDECLARED_ENTITY, "se usa una entidad (&nombre;) que no está declarada"},
        {XML_ERR_UNKNOWN_ENCODING, "declara una codificación de caracteres desconocida"},
        {XML_ERR_UNSUPPORTED_ENCODING, "declara una codificación de caracteres que no se puede leer"},
        {XML_ERR_ENCODING_NAME, "el nombre de la codificación de la declaración XML no es válido"},
        {XML_ERR_INVALID_ENCODING,
         "el texto no está en la codificación que declara el documento (o en UTF-8 si no declara ninguna); "
         "guárdelo en UTF-8 o indique su codificación en la primera línea, por ejemplo "
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"},
        {XML_ERR_STRING_NOT_STARTED, "falta la comilla que abre un valor"},
        {XML_ERR_STRING_NOT_CLOSED, "falta la comilla que cierra un valor"},
        {XML_ERR_LT_IN_ATTRIBUTE, "el valor de un atributo contiene «<»; en XML se escribe «&lt;»"},
        {XML_ERR_ATTRIBUTE_NOT_STARTED, "el valor de un atributo no empieza por comillas"},
        {XML_ERR_ATTRIBUTE_NOT_FINISHED, "falta la comilla que cierra el valor de un atributo"},
        {XML_ERR_ATTRIBUTE_WITHOUT_VALUE, "un atributo no tiene valor (falta =\"…\")"},
        {XML_ERR_ATTRIBUTE_REDEFINED, "un elemento tiene dos veces el mismo atributo"},
        {XML_ERR_LITERAL_NOT_FINISHED, "falta la comilla que cierra un valor"},
        {XML_ERR_COMMENT_NOT_FINISHED, "un comentario no está cerrado con «-->»"},
        {XML_ERR_HYPHEN_IN_COMMENT, "un comentario contiene «--»"},
        {XML_ERR_PI_NOT_FINISHED, "una instrucción <?…?> no está cerrada"},
        {XML_ERR_XMLDECL_NOT_FINISHED, "la declaración <?xml …?> no está bien cerrada"},
        {XML_ERR_DOCTYPE_NOT_FINISHED, "la declaración <!DOCTYPE …> no está bien cerrada"},
        {XML_ERR_CDATA_NOT_FINISHED, "una sección <![CDATA[ no está cerrada con «]]>»"},
        {XML_ERR_MISPLACED_CDATA_END, "hay un «]]>» fuera de una sección CDATA"},
        {XML_ERR_RESERVED_XML_NAME, "la declaración <?xml …?> solo puede ir al principio del documento"},
        {XML_ERR_SPACE_REQUIRED, "falta un espacio, por ejemplo entre dos atributos"},
        {XML_ERR_NAME_REQUIRED, "falta el nombre de un elemento o atributo (¿un «<» o «&» que sobra?)"},
        {XML_ERR_LT_REQUIRED, "falta un «<»"},
        {XML_ERR_GT_REQUIRED, "una etiqueta de apertura no está cerrada con «>» o «/>»"},
        {XML_ERR_LTSLASH_REQUIRED, "falta la etiqueta de cierre «</…>» de un elemento"},
        {XML_ERR_EQUAL_REQUIRED, "falta el «=» entre el nombre de un atributo y su valor"},
        {XML_ERR_TAG_NAME_MISMATCH, "una etiqueta de cierre no corresponde a la etiqueta de apertura"},
        {XML_ERR_TAG_NOT_FINISHED, "el documento termina antes de cerrar todos sus elementos (¿está incompleto?)"},
        {XML_ERR_VERSION_MISSING, "a la declaración <?xml …?> le falta version=\"1.0\""},
        {XML_ERR_UNKNOWN_VERSION, "la declaración <?xml …?> indica una versión de XML desconocida"},
        {XML_ERR_NOT_WELL_BALANCED, "los elementos no están bien anidados"},
        {XML_ERR_NAME_TOO_LONG, "un nombre de elemento o atributo es demasiado largo"},
        {XML_NS_ERR_UNDEFINED_NAMESPACE, "se usa un prefijo de espacio de nombres que no está declarado"},
        {XML_NS_ERR_QNAME, "un nombre con prefijo (prefijo:nombre) no es válido"},
        {XML_NS_ERR_ATTRIBUTE_REDEFINED, "un elemento tiene dos veces el mismo atributo"},
        {XML_IO_ENCODER, "un carácter no se puede escribir en la codificación del documento"},
        {XML_I18N_CONV_FAILED, "un carácter no se puede escribir en la codificación del documento"},
    };
    // Some codes stand for several errors, which only libxml2's text tells apart.
    if (error.code == XML_ERR_INTERNAL_ERROR && error.message.starts_with("Excessive depth"))
        return "los elementos están anidados a demasiada profundidad (más de 256 niveles)";
    // libxml2 reports bytes that are not UTF-8 under INVALID_CHAR; asking again with the
    // INVALID_ENCODING code gives the encoding sentence, and the empty message there matches no
    // special case, so the recursion ends.
    if (error.code == XML_ERR_INVALID_CHAR && error.message.starts_with("Input is not proper UTF-8"))
        return explain(LibxmlError {.code = XML_ERR_INVALID_ENCODING, .message = {}});
    // Linear search of the table in order; the first entry with the error's code gives the
    // sentence.
    for (const Explanation& explanation : explanations) {
        if (explanation.code != error.code)
            continue;
        std::string text = explanation.text;
        // The encoding that the document declares is the last word of libxml2's text.
        if (error.code == XML_ERR_UNSUPPORTED_ENCODING || error.code == XML_ERR_UNKNOWN_ENCODING) {
            // A message ending in " X" adds " («X»)" to the sentence; a message with no blank, or
            // one that ends in a blank, adds nothing.
            const std::size_t blank = error.message.find_last_of(' ');
            if (blank != std::string::npos && blank + 1 < error.message.size())
                text += " («" + error.message.substr(blank + 1) + "»)";
        }
        return text;
    }
    // A code that has no entry, for example a well-formedness error not in the table, still yields
    // a sentence and names the number for maintainers.
    return "no está bien formado (error " + std::to_string(error.code) + " del analizador XML)";
}

std::string describe(const LibxmlError& error)
{
    // A zero or negative line means no position, so the sentence goes out alone, without "línea
    // 0".
    if (error.line <= 0)
        return explain(error);
    return "línea " + std::to_string(error.line) + ", columna " + std::to_string(error.column) + ": " + explain(error);
}

} // namespace quelvane::xml
