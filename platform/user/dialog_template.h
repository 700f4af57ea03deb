// Dialog templates as the resource compiler writes them: the plain template
// (DLGTEMPLATE and its items) and the extended one (signature 0xFFFF), with
// UTF-16 strings and ordinals. The parser checks every field against the
// bytes it was given and turns the texts into code page 1252.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plat::dialogs {

// A name in a template: an ordinal (0xFFFF followed by a word) or a text.
struct TemplateName {
  bool is_ordinal = false;
  uint16_t ordinal = 0;
  std::string text;  // code page 1252
  bool Empty() const { return !is_ordinal && text.empty(); }
};

struct TemplateItem {
  uint32_t style = 0;
  uint32_t ex_style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint16_t id = 0;
  TemplateName window_class;  // ordinals 0x80..0x85 name the built-in classes
  TemplateName title;
  std::vector<uint8_t> creation_data;
};

struct DialogTemplate {
  bool extended = false;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName window_class;
  std::string caption;  // code page 1252
  bool has_font = false;
  uint16_t point_size = 0;
  uint16_t weight = 0;  // extended templates only; 0 otherwise
  bool italic = false;
  std::string face;  // code page 1252
  std::vector<TemplateItem> items;
};

// nullopt when the bytes are not a well-formed template (too short, a
// string without its end, more items announced than present).
std::optional<DialogTemplate> ParseDialogTemplate(
    std::span<const uint8_t> bytes);

// The class name of a built-in ordinal ("BUTTON", "EDIT", "STATIC",
// "LISTBOX", "SCROLLBAR", "COMBOBOX"), or "" for any other value.
const char* BuiltinClassName(uint16_t ordinal);

}  // namespace plat::dialogs
