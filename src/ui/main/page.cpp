/*
 * Returns a page's language text by id, or a static empty string when no text table is set.
 */
#include "ui/main/page.h"

#include "descriptions/text_table.h"

namespace nimbrel {

const std::string& UiServices::Text(std::string_view id) const {
  static const std::string kEmpty;
  return texts ? texts->Text(id) : kEmpty;
}

}  // namespace nimbrel
