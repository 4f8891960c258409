// The JPEG marker walk: the segments read as stb_image reads them (so that
// both see the same segments at the same places), the entropy-coded data
// passed over to the next marker with its restart markers counted.
#include "import/jpeg_check.h"

#include <cstdint>
#include <cstring>

#include "import/conversion.h"
#include "platform/dos_file.h"

namespace {

constexpr int START_OF_IMAGE = 0xD8;
constexpr int END_OF_IMAGE = 0xD9;
constexpr int FIRST_RESTART = 0xD0;
constexpr int LAST_RESTART = 0xD7;
constexpr int TEMPORARY = 0x01;
constexpr int HUFFMAN_TABLES = 0xC4;
constexpr int QUANTISATION_TABLES = 0xDB;
constexpr int RESTART_INTERVAL = 0xDD;
constexpr int BASELINE_FRAME = 0xC0;
constexpr int EXTENDED_FRAME = 0xC1;
constexpr int PROGRESSIVE_FRAME = 0xC2;
constexpr int START_OF_SCAN = 0xDA;

constexpr int TABLES = 4;           // of each kind, numbered 0..3
constexpr int MAX_COMPONENTS = 4;   // the most stb_image decodes
constexpr int MAX_SAMPLING = 4;     // horizontal and vertical factors 1..4
constexpr int MAX_CODES = 256;      // stb_image's symbol arrays end at 256
constexpr int MAX_COEFFICIENT = 63;
constexpr int MAX_APPROXIMATION = 13;
constexpr int BLOCK = 8;
constexpr int TABLE_HEADER = 17;    // class and number, 16 code counts
constexpr int32_t QUANT_ENTRIES = 64;
constexpr int32_t RESTART_SEGMENT = 4;
constexpr int SAMPLE_PRECISION = 8;

struct FrameComponent {
    int id;
    int h;
    int v;
    int quant;
    bool filled;  // every block of it written by a whole scan
};

// The scan whose entropy-coded data the walk is in.
struct OpenScan {
    bool open;
    unsigned fills;        // one bit per frame component the scan writes whole
    int64_t units;         // MCUs, or blocks of a scan of one component
    int32_t interval;      // the restart interval in force, 0 for none
    int64_t restarts;      // restart markers seen in its data
};

// What the walk has seen so far.
struct JpegWalk {
    bool sound;
    bool cut;       // the file ends before the end-of-image marker
    bool tooLong;   // more blocks to decode than allowed
    bool framed;
    bool progressive;
    int32_t width;
    int32_t height;
    int components;
    FrameComponent component[MAX_COMPONENTS];
    int hMax;
    int vMax;
    unsigned dcTables;     // one bit per defined table
    unsigned acTables;
    unsigned quantTables;
    int32_t restartInterval;
    int64_t blocksDecoded; // over all scans so far
    OpenScan scan;
};

JpegWalk walk;

void refuse() { walk.sound = false; }

void endedEarly() {
    walk.cut = true;
    refuse();
}

// The next byte; a file that ends inside a segment is cut short.
int segmentByte() {
    int byte = readSourceByte();
    if (byte >= 0) return byte;
    endedEarly();
    return 0;
}

int segment16() {
    int high = segmentByte();
    return (high << 8) | segmentByte();
}

bool isRestart(int code) { return code >= FIRST_RESTART && code <= LAST_RESTART; }

int64_t divideUp(int64_t a, int64_t b) { return (a + b - 1) / b; }

// The scan ends at the marker after its data. stb_image stops decoding a
// scan with restarts at the end of an interval not followed by a restart
// marker, so only a scan with a marker after each interval but the last
// writes all its blocks; the blocks of a scan cut short keep whatever the
// memory held before.
void closeScan() {
    OpenScan& scan = walk.scan;
    if (!scan.open) return;
    scan.open = false;
    bool whole = scan.interval == 0 || scan.restarts >= divideUp(scan.units, scan.interval) - 1;
    if (!whole) return;
    for (int i = 0; i < walk.components; i++) {
        if (scan.fills & (1u << i)) walk.component[i].filled = true;
    }
}

// The code of the next marker, -1 at the end of the file. Bytes that are no
// marker (entropy-coded data, stuffed 0xFF 0x00, fill bytes) are passed
// over; so are restart markers, counted for the open scan.
int nextMarker() {
    for (;;) {
        const uint8_t* bytes = nullptr;
        int32_t held = peekSource(&bytes);
        if (held == 0) return -1;
        const void* found = std::memchr(bytes, 0xFF, static_cast<size_t>(held));
        if (!found) {
            consumeSource(held);
            continue;
        }
        consumeSource(static_cast<int32_t>(static_cast<const uint8_t*>(found) - bytes) + 1);
        int code = readSourceByte();
        while (code == 0xFF) code = readSourceByte();
        if (code < 0) return -1;
        if (isRestart(code)) {
            walk.scan.restarts++;
        } else if (code != 0) {
            return code;
        }
    }
}

// ---- Tables ------------------------------------------------------------------------

// stb_image reads the tables of a segment as long as its length leaves
// bytes over, past the segment's end if a table does not fit; so the tables
// must fill the segment exactly. More than 256 codes in a table overrun
// stb_image's arrays.
void readHuffmanTables(int32_t left) {
    while (left > 0 && walk.sound) {
        if (left < TABLE_HEADER) return refuse();
        int classAndNumber = segmentByte();
        int codes = 0;
        for (int length = 0; length < 16; length++) codes += segmentByte();
        left -= TABLE_HEADER;
        int tableClass = classAndNumber >> 4, table = classAndNumber & 15;
        if (tableClass > 1 || table >= TABLES || codes > MAX_CODES || codes > left) return refuse();
        if (!skipSource(codes)) return endedEarly();
        left -= codes;
        (tableClass == 0 ? walk.dcTables : walk.acTables) |= 1u << table;
    }
}

void readQuantisationTables(int32_t left) {
    while (left > 0 && walk.sound) {
        int precisionAndNumber = segmentByte();
        int precision = precisionAndNumber >> 4, table = precisionAndNumber & 15;
        int32_t size = precision == 0 ? QUANT_ENTRIES : 2 * QUANT_ENTRIES;
        if (precision > 1 || table >= TABLES || left < 1 + size) return refuse();
        if (!skipSource(size)) return endedEarly();
        left -= 1 + size;
        walk.quantTables |= 1u << table;
    }
}

// ---- The frame -----------------------------------------------------------------------

bool samplingFits(const FrameComponent& c) { return walk.hMax % c.h == 0 && walk.vMax % c.v == 0; }

// The first frame header; stb_image takes no second one.
void readFrame(int marker, int32_t left) {
    if (walk.framed) return refuse();
    walk.framed = true;
    walk.progressive = marker == PROGRESSIVE_FRAME;
    int precision = segmentByte();
    walk.height = segment16();
    walk.width = segment16();
    int count = segmentByte();
    bool countKnown = count == 1 || count == 3 || count == MAX_COMPONENTS;
    if (precision != SAMPLE_PRECISION || walk.height == 0 || walk.width == 0 || !countKnown || left != 6 + 3 * count)
        return refuse();
    walk.components = count;
    walk.hMax = walk.vMax = 1;
    for (int i = 0; i < count; i++) {
        FrameComponent& c = walk.component[i];
        c.id = segmentByte();
        int sampling = segmentByte();
        c.h = sampling >> 4;
        c.v = sampling & 15;
        c.quant = segmentByte();
        c.filled = false;
        if (c.h < 1 || c.h > MAX_SAMPLING || c.v < 1 || c.v > MAX_SAMPLING || c.quant >= TABLES) return refuse();
        if (c.h > walk.hMax) walk.hMax = c.h;
        if (c.v > walk.vMax) walk.vMax = c.v;
    }
    for (int i = 0; i < count; i++) {
        if (!samplingFits(walk.component[i])) return refuse();
    }
}

// ---- Scans -------------------------------------------------------------------------

// The frame component a scan names: the first of that id, as stb_image
// takes it.
int frameComponent(int id) {
    for (int i = 0; i < walk.components; i++) {
        if (walk.component[i].id == id) return i;
    }
    return -1;
}

struct ScanHeader {
    int count;
    int component[MAX_COMPONENTS];
    int dcTable[MAX_COMPONENTS];
    int acTable[MAX_COMPONENTS];
    int spectralStart;
    int spectralEnd;
    int high;  // successive approximation, bit positions
    int low;
};

bool readScanHeader(int32_t left, ScanHeader* scan) {
    scan->count = segmentByte();
    if (scan->count < 1 || scan->count > walk.components || left != 4 + 2 * scan->count) return false;
    for (int i = 0; i < scan->count; i++) {
        scan->component[i] = frameComponent(segmentByte());
        int selectors = segmentByte();
        scan->dcTable[i] = selectors >> 4;
        scan->acTable[i] = selectors & 15;
        if (scan->component[i] < 0 || scan->dcTable[i] >= TABLES || scan->acTable[i] >= TABLES) return false;
    }
    scan->spectralStart = segmentByte();
    scan->spectralEnd = segmentByte();
    int approximation = segmentByte();
    scan->high = approximation >> 4;
    scan->low = approximation & 15;
    return walk.sound;
}

// The spectral and approximation fields stb_image decodes: a baseline scan
// has all of them at 0 (its end is taken as 63); a progressive one codes
// the DC coefficients of any of its components or a band of AC
// coefficients of one.
bool scanFieldsDecodable(const ScanHeader& scan) {
    if (!walk.progressive) return scan.spectralStart == 0 && scan.high == 0 && scan.low == 0;
    if (scan.spectralStart > scan.spectralEnd || scan.spectralEnd > MAX_COEFFICIENT ||
        scan.high > MAX_APPROXIMATION || scan.low > MAX_APPROXIMATION)
        return false;
    if (scan.spectralStart == 0) return scan.spectralEnd == 0;
    return scan.count == 1;
}

bool isFirstDcScan(const ScanHeader& scan) { return scan.spectralStart == 0 && scan.high == 0; }

// Every table the scan decodes with is defined: a Huffman table never
// defined is memory stb_image never set, and its offsets then index far
// past the table. A baseline scan uses both Huffman tables of each
// component; a progressive one its DC tables when it is a first DC scan,
// its AC tables when it codes AC coefficients, none when it refines DC.
bool tablesDefined(const ScanHeader& scan) {
    bool usesDc = !walk.progressive || isFirstDcScan(scan);
    bool usesAc = !walk.progressive || scan.spectralStart > 0;
    for (int i = 0; i < scan.count; i++) {
        const FrameComponent& c = walk.component[scan.component[i]];
        if (!(walk.quantTables & (1u << c.quant))) return false;
        if (usesDc && !(walk.dcTables & (1u << scan.dcTable[i]))) return false;
        if (usesAc && !(walk.acTables & (1u << scan.acTable[i]))) return false;
    }
    return true;
}

// A progressive scan other than a first DC scan adds to coefficients (and
// reads them): they must have been written whole by a first DC scan.
bool coefficientsWritten(const ScanHeader& scan) {
    if (!walk.progressive || isFirstDcScan(scan)) return true;
    for (int i = 0; i < scan.count; i++) {
        if (!walk.component[scan.component[i]].filled) return false;
    }
    return true;
}

// What the scan decodes: MCUs of all its components, or the blocks of its
// one component.
void countUnits(const ScanHeader& scan, int64_t* units, int64_t* blocks) {
    if (scan.count == 1) {
        const FrameComponent& c = walk.component[scan.component[0]];
        int64_t width = divideUp(static_cast<int64_t>(walk.width) * c.h, walk.hMax);
        int64_t height = divideUp(static_cast<int64_t>(walk.height) * c.v, walk.vMax);
        *units = divideUp(width, BLOCK) * divideUp(height, BLOCK);
        *blocks = *units;
        return;
    }
    *units = divideUp(walk.width, BLOCK * walk.hMax) * divideUp(walk.height, BLOCK * walk.vMax);
    int64_t perUnit = 0;
    for (int i = 0; i < scan.count; i++) {
        const FrameComponent& c = walk.component[scan.component[i]];
        perUnit += c.h * c.v;
    }
    *blocks = *units * perUnit;
}

void readScan(int32_t left) {
    ScanHeader scan{};
    if (!walk.framed || !readScanHeader(left, &scan) || !scanFieldsDecodable(scan) || !tablesDefined(scan) ||
        !coefficientsWritten(scan))
        return refuse();
    int64_t units = 0, blocks = 0;
    countUnits(scan, &units, &blocks);
    walk.blocksDecoded += blocks;
    if (walk.blocksDecoded > MAX_JPEG_BLOCKS_DECODED) {
        walk.tooLong = true;
        return refuse();
    }
    OpenScan& open = walk.scan;
    open = OpenScan{};
    open.open = true;
    open.units = units;
    open.interval = walk.restartInterval;
    if (!walk.progressive || isFirstDcScan(scan)) {
        for (int i = 0; i < scan.count; i++) open.fills |= 1u << scan.component[i];
    }
}

// ---- Segments ------------------------------------------------------------------------

void readSegment(int marker) {
    int32_t left = segment16() - 2;
    if (left < 0) return refuse();
    if (marker == HUFFMAN_TABLES) {
        readHuffmanTables(left);
    } else if (marker == QUANTISATION_TABLES) {
        readQuantisationTables(left);
    } else if (marker == BASELINE_FRAME || marker == EXTENDED_FRAME || marker == PROGRESSIVE_FRAME) {
        readFrame(marker, left);
    } else if (marker == START_OF_SCAN) {
        readScan(left);
    } else if (marker == RESTART_INTERVAL) {
        if (left != RESTART_SEGMENT - 2) return refuse();
        walk.restartInterval = segment16();
    } else if (!skipSource(left)) {
        endedEarly();
    }
}

bool everyComponentWritten() {
    if (!walk.framed) return false;
    for (int i = 0; i < walk.components; i++) {
        if (!walk.component[i].filled) return false;
    }
    return true;
}

void describeFrame(JpegLayout* layout) {
    *layout = JpegLayout{};
    layout->width = walk.width;
    layout->height = walk.height;
    layout->components = walk.components;
    layout->progressive = walk.progressive;
    for (int i = 0; i < walk.components; i++) {
        layout->h[i] = walk.component[i].h;
        layout->v[i] = walk.component[i].v;
    }
}

}  // namespace

int examineJpeg(JpegLayout* layout) {
    walk = JpegWalk{};
    walk.sound = true;
    seekSource(2, DOS_SEEK_SET);  // after the start-of-image marker
    for (;;) {
        int marker = nextMarker();
        closeScan();
        if (marker < 0) walk.cut = true;
        if (marker < 0 || marker == END_OF_IMAGE) break;
        if (marker == START_OF_IMAGE || marker == TEMPORARY) {
            refuse();  // markers stb_image takes nowhere but at the start
        } else {
            readSegment(marker);
        }
        if (!walk.sound) break;
    }
    describeFrame(layout);
    seekSource(0, DOS_SEEK_SET);
    if (walk.cut) return JPEG_CUT_SHORT;
    if (walk.tooLong) return JPEG_TOO_MUCH_DECODING;
    return walk.sound && everyComponentWritten() ? JPEG_LOOKS_WHOLE : JPEG_REFUSED;
}
