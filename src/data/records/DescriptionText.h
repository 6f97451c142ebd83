#pragma once
// Building the rich-text descriptions of items, effects and skills: paragraphs and blue parts.

#include <string>

namespace DescriptionText {

// Appends a paragraph, after a blank line when the text so far is not empty.
inline void AddParagraph(std::string& text, const std::string& paragraph) {
  if (!text.empty()) text += "\n\n";
  text += paragraph;
}

// Appends a paragraph in bold blue.
inline void AddBlue(std::string& text, const std::string& part) {
  AddParagraph(text, "<b><color=blue>" + part + "</color></b>");
}

}  // namespace DescriptionText
