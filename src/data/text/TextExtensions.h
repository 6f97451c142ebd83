#pragma once
// Text measurement shared by the option screens and menus, and the mark-up strippers of rich text.

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Text;
}

namespace TextExtensions {

// The widest preferred width among strings laid out with the text component's font and settings
// at its rectangle's width, each stripped of bold and link mark-up first, in the component's
// units; 0 for an empty list. The toolkit's own tags take no width in its generator.
float DxMax(engine::Text& text, const std::vector<std::string>& strings);

// The text without its bold tags and link tags, which take no width when drawn.
std::string StrNoMarkup(std::string_view text);
// The text without its link tags: "<link" or "</link" up to the next '>' (kept as written when no
// '>' follows). Both strippers scan the text once, however long a tag is.
std::string StrNoLinks(std::string_view text);

}  // namespace TextExtensions
