/*
 * Filters bytes on their way to the target buffer: with no put area, each byte reaches overflow,
 * and a 0xC2 lead byte is held until the next byte shows whether it begins a C1 control.
 */
#include "cli/printable_output.h"

namespace nimbrel::cli {

PrintableBuf::~PrintableBuf() {
  if (lead_c2_) Put(0xC2);
  target_->pubsync();
}

bool PrintableBuf::Put(unsigned char c) { return !traits_type::eq_int_type(target_->sputc(static_cast<char>(c)), traits_type::eof()); }

PrintableBuf::int_type PrintableBuf::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  auto c = static_cast<unsigned char>(traits_type::to_char_type(ch));
  bool ok = true;
  if (lead_c2_) {
    lead_c2_ = false;
    // U+0080..U+009F: the C1 controls.
    if (c >= 0x80 && c <= 0x9F) return Put('?') ? ch : traits_type::eof();
    ok = Put(0xC2);
  }
  if (c == 0xC2) {
    lead_c2_ = true;
    return ok ? ch : traits_type::eof();
  }
  // Bytes from 0x80 up, other than a held 0xC2, pass unchanged, so UTF-8 letters still print.
  if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) c = '?';
  return ok && Put(c) ? ch : traits_type::eof();
}

int PrintableBuf::sync() { return target_->pubsync(); }

}  // namespace nimbrel::cli
