/*
 * Returns the document element of a centre document after checking that it is named Centro; a null
 * root or any other name throws an Error naming the file and the root found.
 */
#include "common/centre/CentreRoot.h"

#include "common/Error.h"
#include "common/platform/PathText.h"

#include <string>

namespace quelvane::centre {

xml::Element centreRoot(const xml::Document& document, const std::filesystem::path& file)
{
    const xml::Element root = document.documentElement();
    if (root.isNull() || root.name() != "Centro")
        throw Error("El archivo " + platform::pathText(file) + " no es un documento del centro: su elemento raíz es «"
                    + (root.isNull() ? std::string() : root.name()) + "» en lugar de «Centro».");
    return root;
}

} // namespace quelvane::centre
