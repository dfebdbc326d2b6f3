// Private to the GFC reader: the parser of the text form.
//
//   HEADER;                                        (after an optional UTF-8 byte order mark)
//   FILE_DESCRIPTION(('GFC3X1'),'65001');          second field: the code page of the strings
//   FILE_NAME(...);
//   FILE_SCHEMA(('GFC3X1'));                       GFC3X0 to GFC3X3
//   ENDSEC;
//   DATA;
//   #1=GFCELEMENT('id','name','14-07.40.00',(#2),(#3,#4));
//   ENDSEC;
//
// Keywords are case-insensitive. Values: $ (unset), integers, reals, 'strings' with the escapes
// \' \n \r \\, .T. and .F., enumerations (.AT_LINE.), references #n and lists ( ... ).
#pragma once

#include "gfc/GfcEngine.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gfc::detail {

struct ParseResult {
    bool ok = false;
    std::string error;   // "line L, column C: what", or what for errors of the whole file
    std::string schema;  // "GFC3X1"
    std::vector<std::shared_ptr<engine::CEntity>> entities;
};

ParseResult parseGfcText(std::string_view bytes);

}  // namespace gfc::detail
