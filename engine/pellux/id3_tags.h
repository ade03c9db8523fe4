#pragma once

#include "tag_text.h"

#include <mpg123.h>

namespace pellux {

// The text fields of an MPEG source's tags as libmpg123 read them (text already UTF-8): those of its
// ID3v2 tag, or those of its ID3v1 tag when the ID3v2 tag gives none. Either tag may be null.
ulvex::tags::TagMap infoTagsOf(const mpg123_id3v1* v1, const mpg123_id3v2* v2);

}  // namespace pellux
