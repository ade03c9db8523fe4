#pragma once

#include "tag_text.h"

struct lame_global_struct;

namespace ulvex {

// Hands text fields (by RIFF INFO id) to an encoder for an ID3v2 tag, before lame_init_params. Each
// goes to the ID3v2 frame the decoder library reads it from; text that Latin-1 can hold is written
// as Latin-1, any other as UTF-16. Fields LAME refuses are left out; no fields give no tag.
void addId3v2Fields(lame_global_struct* lame, const tags::TagMap& fields);

}  // namespace ulvex
