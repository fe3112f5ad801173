#pragma once

// The SVG code's shared XML step; private to this library, since it brings in pugixml.

#include <string>

#include <pugixml.hpp>

namespace kvr::media::detail {

// The whole document without indentation or declaration, as UTF-8.
std::string WriteSvgDocument(const pugi::xml_document& document);

}  // namespace kvr::media::detail
