// The PUT reader: the raw layout of GPM without its palette.
#include "import/put_reader.h"

#include "import/gpm_reader.h"

int readPutHeader() { return readRawSizeHeader(); }

int readPutBody() { return readRawBody(); }
