// The picture viewer: opening a level picture, the scrolling 256-colour
// view, the grey conversion of true-colour pictures and the three
// high-colour cards with their banked display memory.
#include "resources/picture_viewer.h"

#include <algorithm>
#include <cstring>

#include "input/input.h"
#include "platform/display.h"
#include "platform/dos_file.h"
#include "platform/keyboard.h"
#include "platform/ports.h"

// Shows a picture file full screen and returns once it is dismissed. viewPicture opens the file,
// and the kind found by readEntryHeader picks the path: indexed pictures are loaded into the four
// bands and scrolled, while true-colour ones are streamed row by row to the selected card, or
// reduced to grey bytes and scrolled in the same way. The handle, mask and size are shared through
// viewerPicture. After the header the file is read strictly forward, so the reading steps cannot
// be reordered or repeated without seeking back.
int16_t displayCardType = 0;
uint8_t* pictureBands[4] = {nullptr, nullptr, nullptr, nullptr};
ViewerPicture viewerPicture = {-1, {0, 0, 0, 0}, 0, 0};

namespace {

constexpr int BAND_COUNT = 4;
// True-colour file reads land in this band, which is why the grey bytes are confined to bands 0 to
// 2.
constexpr int SCRATCH_BAND = 3;
constexpr int GREY_BANDS = 3;
constexpr int READS_PER_GREY_BAND = 3;
constexpr int BYTES_PER_PIXEL = 3;

constexpr int VIEW_WIDTH = 320;
constexpr int VIEW_HEIGHT = 200;
constexpr int SCROLL_STEP = 4;
constexpr int BIG_WIDTH = 640;
constexpr int BIG_HEIGHT = 480;

constexpr int MODE_13H = 0x13;
constexpr int STARTUP_VIDEO_MODE = 0x03;  // the mode the machine starts in
constexpr int PATH_SIZE = 260;

// Card 1: 24-bit rows of 2048 bytes, a 4 KB bank unit in graphics-controller
// register 09h, 32 rows to a 64 KB bank.
constexpr uint16_t CARD1_MODE_KEY = 0x7930;
constexpr int CARD1_PITCH = 2048;
constexpr int CARD1_ROWS_PER_BANK = 32;
constexpr uint16_t SEQUENCER_PORT = 0x3C4;
constexpr uint16_t GC_INDEX_PORT = 0x3CE;
constexpr uint16_t GC_DATA_PORT = 0x3CF;
constexpr uint8_t GC_BANK = 0x09;
constexpr uint8_t GC_CONTROL = 0x0B;
constexpr uint16_t CARD1_UNLOCK[] = {0x100F, 0x0C09, 0x100A};

// Cards 2 and 3: the BIOS extension and a 64 KB bank on port 3CDh.
constexpr uint16_t EXTENSION_SET_MODE = 0x10F0;
constexpr uint16_t EXTENSION_DAC_MODE = 0x10F2;
constexpr uint16_t EXTENSION_DONE = 0x0010;
constexpr uint8_t EXTENSION_24_BIT = 0xFF;
constexpr uint16_t BANK_PORT = 0x3CD;
constexpr uint8_t BANK_STEP = 0x11;  // read and write bank alike
constexpr int CARD2_MODE_SMALL = 0x13;
constexpr int CARD23_MODE_BIG = 0x2E;
constexpr int CARD2_PITCH_SMALL = 640;
constexpr int CARD2_PITCH_BIG = 1280;
constexpr int CARD3_PITCH = 1920;
constexpr int CARD3_DOUBLED_WIDTH = 320;
constexpr int CARD3_DOUBLED_HEIGHT = 240;

uint8_t* band(int n) { return pictureBands[n]; }

bool bandsReady() {
    for (int n = 0; n < BAND_COUNT; n++) {
        if (!band(n)) return false;
    }
    return true;
}

int width() { return viewerPicture.width; }
int height() { return viewerPicture.height; }
int trueColourRowLength() { return BYTES_PER_PIXEL * width(); }

// Reads up to `count` bytes of the picture: the bytes read, 0 on failure.
int32_t readPicture(uint8_t* buffer, int32_t count) {
    int32_t got = dosRead(viewerPicture.handle, buffer, count);
    return got < 0 ? 0 : got;
}

// Unmasks `length` bytes of consecutive rows of `rowLength` bytes, each
// from its own first byte (a last row may be partial).
void unmaskRows(uint8_t* bytes, int32_t length, int rowLength) {
    for (int32_t start = 0; start < length; start += rowLength) {
        applyMask(bytes + start, std::min<int32_t>(rowLength, length - start), viewerPicture.mask);
    }
}

// The name with everything from its first "." cut and ".Z" appended; false
// when it does not fit.
bool pictureFileName(const char* path, char out[PATH_SIZE]) {
    // The length stops at the first dot or at the end of the string, so a name without an
    // extension works as well.
    size_t length = std::strcspn(path, ".");
    // The three extra bytes are ".Z" and its terminating zero, so at most 257 characters may come
    // before the dot.
    if (length + 3 > PATH_SIZE) return false;
    std::memcpy(out, path, length);
    std::memcpy(out + length, ".Z", 3);
    return true;
}

uint16_t littleEndian16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
uint32_t littleEndian32(const uint8_t* bytes) {
    // Each byte is widened to unsigned before shifting, so a top byte of 80h or more does not
    // overflow a signed int.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// A short read counts as a failure, just like an error.
bool readExactly(void* buffer, int32_t count) { return dosRead(viewerPicture.handle, buffer, count) == count; }

// Reads the header of entry n and moves past its extra bytes: the kind, or
// -1.
int readEntryHeader(int n) {
    uint8_t fileHeader[Z_FILE_HEADER_SIZE];
    if (n < 1 || !readExactly(fileHeader, Z_FILE_HEADER_SIZE)) return -1;
    int16_t entryCount = static_cast<int16_t>(littleEndian16(fileHeader + Z_ENTRY_COUNT_OFFSET));
    if (entryCount < n) return -1;
    uint8_t offsetBytes[4];
    // The offset table follows the 18-byte file header: entry 1 has its offset at byte 18, entry 3
    // at byte 26.
    if (dosSeek(viewerPicture.handle, Z_FILE_HEADER_SIZE + 4 * (n - 1), DOS_SEEK_SET) < 0 ||
        !readExactly(offsetBytes, 4)) {
        return -1;
    }
    uint32_t offset = littleEndian32(offsetBytes);
    uint8_t stored[Z_ENTRY_HEADER_SIZE];
    // The range is tested before the cast, so the seek is not given a negative position.
    if (offset > INT32_MAX || dosSeek(viewerPicture.handle, static_cast<int32_t>(offset), DOS_SEEK_SET) < 0 ||
        !readExactly(stored, Z_ENTRY_HEADER_SIZE)) {
        return -1;
    }
    ZEntryHeader header;
    decodeEntryHeader(stored, &header);
    // Mask and size are stored before the size is judged, so they are also overwritten when the
    // entry is then refused.
    std::memcpy(viewerPicture.mask, header.mask, Z_MASK_SIZE);
    viewerPicture.width = header.width;
    viewerPicture.height = header.height;
    // Refusing a zero width here protects the later divisions by the row length.
    if (header.width == 0 || header.height == 0 || header.width > VIEWER_MAX_WIDTH ||
        header.height > VIEWER_MAX_HEIGHT) {
        return -1;
    }
    int16_t extra = static_cast<int16_t>(header.extraLength);
    if (extra != 0 && dosSeek(viewerPicture.handle, extra, DOS_SEEK_CUR) < 0) return -1;
    if (header.kind != Z_KIND_INDEXED && header.kind != Z_KIND_TRUE_COLOUR) return -1;
    return header.kind;
}

// ---- The 256-colour view ------------------------------------------------------------

// Mode 13h with the picture's palette (8-bit components made 6-bit).
void loadPicturePalette() {
    uint8_t palette[PALETTE_SIZE] = {};
    readPicture(palette, PALETTE_SIZE);
    applyMask(palette, PALETTE_SIZE, viewerPicture.mask);
    for (uint8_t& component : palette) component = static_cast<uint8_t>(component >> 2);
    // The mode is set before the colours because a BIOS mode set loads its own default palette.
    biosSetVideoMode(MODE_13H);
    biosSetDacBlock(0, PALETTE_COLOURS, palette);
}

void readIndexedBands(int rowsPerBand) {
    for (int n = 0; n < BAND_COUNT; n++) {
        // Bands are filled one after another, so band n starts at picture row n * rowsPerBand,
        // which drawView relies on.
        int32_t got = readPicture(band(n), rowsPerBand * width());
        unmaskRows(band(n), got, width());
    }
}

struct ScrollView {
    int rowsPerBand;
    int x0;           // where the view starts on the screen
    int viewWidth, viewHeight;
    int sx, sy;       // the picture's pixel at the view's top left
};

void drawView(const ScrollView& view) {
    uint8_t* screen = vgaWindow();
    for (int y = 0; y < view.viewHeight; y++) {
        int row = view.sy + y;
        // With 100 rows to a band, picture row 250 is row 50 of band 2. The view is copied row by
        // row, so it may span two bands.
        const uint8_t* source = band(row / view.rowsPerBand) + (row % view.rowsPerBand) * width() + view.sx;
        std::memcpy(screen + y * VIEW_WIDTH + view.x0, source, view.viewWidth);
    }
}

// A step down or right is taken only if the whole view still lies inside the picture, which keeps
// drawView within the loaded rows. Positions are multiples of SCROLL_STEP, so testing for 0 is
// enough to stop at the top and left.
void scroll(ScrollView& view, uint8_t scan) {
    switch (scan) {
        case SCAN_DOWN:
            if (view.sy + SCROLL_STEP + view.viewHeight <= height()) view.sy += SCROLL_STEP;
            break;
        case SCAN_UP:
            if (view.sy != 0) view.sy -= SCROLL_STEP;
            break;
        case SCAN_LEFT:
            if (view.sx != 0) view.sx -= SCROLL_STEP;
            break;
        case SCAN_RIGHT:
            if (view.sx + SCROLL_STEP + view.viewWidth <= width()) view.sx += SCROLL_STEP;
            break;
        default: break;
    }
}

// ---- The high-colour cards ------------------------------------------------------------

// Feeds `emit` each row of the true-colour picture in turn, unmasked, up to
// `maxRows` rows, reading whole rows in blocks of up to one band; stops at a
// short read.
template <typename EmitRow>
void forEachTrueColourRow(int maxRows, EmitRow emit) {
    int rowLength = trueColourRowLength();
    // A 640-pixel row takes 1920 bytes, so 33 whole rows fit in one band.
    int rowsPerRead = PICTURE_BAND_SIZE / rowLength;
    int rows = std::min(height(), maxRows);
    uint8_t* buffer = band(SCRATCH_BAND);
    for (int row = 0; row < rows;) {
        int wanted = std::min(rowsPerRead, rows - row);
        // The division drops an incomplete last row, so emit receives complete rows only.
        int whole = readPicture(buffer, wanted * rowLength) / rowLength;
        for (int i = 0; i < whole; i++, row++) {
            uint8_t* bytes = buffer + i * rowLength;
            applyMask(bytes, rowLength, viewerPicture.mask);
            emit(row, bytes);
        }
        if (whole < wanted) break;
    }
}

// Display memory as one stream of bytes through the 64 KB window at
// A000:0000 and the bank port (00h, 11h, 22h, ...), the bank changed only
// when the stream crosses into the next 64 KB.
struct BankedStream {
    long position = 0;
    // No real bank is -1, so the first write always selects one and fills in window.
    long bank = -1;
    uint8_t* window = nullptr;

    void write(const uint8_t* bytes, long count) {
        while (count > 0) {
            selectBankOf(position);
            long inWindow = position % VGA_WINDOW_SIZE;
            // A row may straddle two banks. At pitch 1280, row 51 starts at byte 65280, so 256
            // bytes go to bank 0 and the remaining 1024 to the start of bank 1.
            long chunk = std::min(count, VGA_WINDOW_SIZE - inWindow);
            std::memcpy(window + inWindow, bytes, static_cast<size_t>(chunk));
            bytes += chunk;
            count -= chunk;
            position += chunk;
        }
    }

    void selectBankOf(long offset) {
        long wanted = offset / VGA_WINDOW_SIZE;
        if (wanted == bank) return;
        bank = wanted;
        // The bank number goes into both halves of the byte: bank 2 is written as 22h. The largest
        // screen used, 480 rows of 1920 bytes, ends in bank 14, which still fits.
        portWrite8(BANK_PORT, static_cast<uint8_t>(bank * BANK_STEP));
        window = vgaWindow();
    }
};

// The left margin of a picture of `shown` pixels centred in `screen`
// pixels of `bytesPerPixel` bytes; 0 when it is as wide or wider.
long centringMargin(int shown, int screen, int bytesPerPixel) {
    // The gap is halved in whole pixels before it becomes bytes, so the margin stays on a pixel
    // boundary: 200 pixels in 320 leave 60, or 180 bytes.
    return shown < screen ? static_cast<long>((screen - shown) / 2) * bytesPerPixel : 0;
}

// Each pixel (blue, green, red) of the row becomes the 15-bit red 10-14,
// green 5-9, blue 0-4, low byte first, in place at the start of the row.
void convertRowTo15Bit(uint8_t* row, int pixels) {
    // Working in place is possible because pixel p is read from bytes 3p to 3p + 2 before anything
    // is written, and the output at 2p and 2p + 1 does not reach the next unread pixel.
    for (int p = 0; p < pixels; p++) {
        uint8_t blue = row[3 * p], green = row[3 * p + 1], red = row[3 * p + 2];
        // Green straddles both bytes: 88h is level 17, whose low three bits give 20h here and
        // whose high two bits give 02h in the next byte, together 0220h.
        row[2 * p] = static_cast<uint8_t>((blue >> 3) + ((green & 0xF8) << 2));
        row[2 * p + 1] = static_cast<uint8_t>(((red & 0xF8) >> 1) + ((green & 0xF8) >> 6));
    }
}

void waitForDismissal() { waitKeyOrClick(); }

void showTrueColourPicture() {
    // Exceeding 320 x 200 in either direction is enough to select the larger mode.
    bool big = width() > VIEW_WIDTH || height() > VIEW_HEIGHT;
    int shown = 0;
    switch (displayCardType) {
        case 1:
            shown = setCard1Mode(big ? 0x71 : 0x70);
            if (shown) showCard1Picture(big);
            break;
        case 2:
            shown = probeCard2Mode(big ? CARD23_MODE_BIG : CARD2_MODE_SMALL);
            if (shown) showCard2Picture(big);
            break;
        case 3:
            shown = probeCard3Mode(CARD23_MODE_BIG);
            if (shown) showCard3Picture();
            break;
        default: break;
    }
    // Reached for card type 0, an unknown type or a mode that could not be set. No row has been
    // read by then, so makeGreyPicture still starts at the first one.
    if (!shown) {
        makeGreyPicture();
        showIndexedPicture(0);
    }
}

}  // namespace

// ---- Opening ----------------------------------------------------------------------------

int openViewerPicture(const char* path, int n) {
    char name[PATH_SIZE];
    if (!path || !pictureFileName(path, name)) return -1;
    viewerPicture.handle = dosOpen(name, DOS_READ);
    if (viewerPicture.handle < 0) return -1;
    int kind = readEntryHeader(n);
    // Closing here means the caller owns an open file only when the kind returned is not negative.
    if (kind < 0) closeViewerPicture();
    return kind;
}

void closeViewerPicture() {
    if (viewerPicture.handle >= 0) dosClose(viewerPicture.handle);
    // The -1 makes a second close harmless and marks that no picture is open.
    viewerPicture.handle = -1;
}

void viewPicture(char* path) {
    // Tested before opening, so this early return has no file to close.
    if (!bandsReady()) return;
    int kind = openViewerPicture(path, 1);
    if (kind < 0) return;
    if (kind == Z_KIND_INDEXED) {
        showIndexedPicture(1);
    } else {
        showTrueColourPicture();
    }
    closeViewerPicture();
}

// ---- The 256-colour view ------------------------------------------------------------

void showIndexedPicture(int palette) {
    ScrollView view{};
    view.rowsPerBand = PICTURE_BAND_SIZE / width();
    // makeGreyPicture fills a band with three reads, so its row count is a multiple of three and
    // this must match it. At width 640, 100 rows become 99, equal to three reads of 33.
    if (!palette) view.rowsPerBand -= view.rowsPerBand % 3;
    // Rows beyond the four bands are given up by lowering the height, which also limits the
    // scrolling.
    if (BAND_COUNT * view.rowsPerBand < height()) {
        viewerPicture.height = static_cast<uint16_t>(BAND_COUNT * view.rowsPerBand);
    } else if (height() < view.rowsPerBand) {
        view.rowsPerBand = height();
    }
    if (palette) {
        loadPicturePalette();
        readIndexedBands(view.rowsPerBand);
    }
    view.x0 = width() < VIEW_WIDTH ? (VIEW_WIDTH - width()) / 2 : 0;
    view.viewWidth = std::min(width(), VIEW_WIDTH);
    view.viewHeight = std::min(height(), VIEW_HEIGHT);
    for (;;) {
        drawView(view);
        // DOS reports an arrow key as 0 followed by its scan code, so the second read belongs to
        // the same key press. A non-zero first character is an ordinary key and ends the view.
        if (dosReadChar() != 0) return;
        scroll(view, dosReadChar());
    }
}

void makeGreyPicture() {
    uint8_t greys[PALETTE_SIZE] = {};
    // Builds four neighbouring entries per 6-bit level, three of them with one or two components a
    // step lower, to get finer steps than 64 pure greys. Entries 0 to 3 stay black. Green byte 130
    // selects level 32, shade 2: (32, 32, 31).
    for (int level = 1; level < 64; level++) {
        uint8_t l = static_cast<uint8_t>(level), d = static_cast<uint8_t>(level - 1);
        const uint8_t shades[4][3] = {{l, d, l}, {d, l, l}, {l, l, d}, {l, l, l}};
        std::memcpy(greys + 12 * level, shades, sizeof shades);
    }
    biosSetVideoMode(MODE_13H);
    biosSetDacBlock(0, PALETTE_COLOURS, greys);

    int rowLength = trueColourRowLength();
    int rowsPerRead = PICTURE_BAND_SIZE / rowLength;
    // Nine reads are the most the three bands take: at width 640 that is 297 rows.
    viewerPicture.height = static_cast<uint16_t>(std::min(height(), GREY_BANDS * READS_PER_GREY_BAND * rowsPerRead));
    int32_t wanted = rowsPerRead * rowLength;
    uint8_t* readBuffer = band(SCRATCH_BAND);
    for (int n = 0; n < GREY_BANDS; n++) {
        uint8_t* out = band(n);
        for (int read = 0; read < READS_PER_GREY_BAND; read++) {
            int32_t got = readPicture(readBuffer, wanted);
            unmaskRows(readBuffer, got, rowLength);
            // The green byte is stored unchanged, because the palette above is laid out to be
            // indexed by it directly.
            for (int32_t p = 0; p < got / BYTES_PER_PIXEL; p++) *out++ = readBuffer[BYTES_PER_PIXEL * p + 1];
            // The reads are not limited by the height, so the end of the file is what normally
            // stops a smaller picture.
            if (got < wanted) return;
        }
    }
}

// ---- The high-colour cards ------------------------------------------------------------

int setCard1Mode(int mode) {
    for (uint16_t value : CARD1_UNLOCK) portWrite16(SEQUENCER_PORT, value);
    biosSetVideoMode(mode, CARD1_MODE_KEY);
    // The mode is read back because the set call is not checked itself. On a mismatch the start-up
    // text mode is restored and 0 sends the caller to the grey view.
    if (biosGetVideoMode() != mode) {
        biosSetVideoMode(STARTUP_VIDEO_MODE);
        return 0;
    }
    portWrite8(GC_INDEX_PORT, GC_CONTROL);
    uint8_t control = portRead8(GC_DATA_PORT);
    // Only bit 0 is cleared; the other bits are written back as they were read, so the index write
    // must come before both accesses.
    portWrite8(GC_DATA_PORT, static_cast<uint8_t>(control & ~1));
    return 1;
}

int probeCard2Mode(int mode) {
    // The DAC call is made only after the mode call succeeds, and both must report EXTENSION_DONE.
    if (biosVideoExtension(EXTENSION_SET_MODE, static_cast<uint16_t>(mode & 0xFF)) != EXTENSION_DONE) return 0;
    return biosVideoExtension(EXTENSION_DAC_MODE, 1) == EXTENSION_DONE ? 1 : 0;
}

int probeCard3Mode(int mode) {
    // The mode goes in the high byte and the 24-bit marker in the low one: mode 2Eh gives 2EFFh.
    uint16_t bx = static_cast<uint16_t>((mode & 0xFF) << 8 | EXTENSION_24_BIT);
    return biosVideoExtension(EXTENSION_SET_MODE, bx) == EXTENSION_DONE ? 1 : 0;
}

void showCard1Picture(int big) {
    int rowLength = trueColourRowLength();
    int shownBytes = big ? std::min(rowLength, BIG_WIDTH * BYTES_PER_PIXEL) : rowLength;
    long margin = big ? centringMargin(width(), BIG_WIDTH, BYTES_PER_PIXEL)
                      : centringMargin(width(), VIEW_WIDTH, BYTES_PER_PIXEL);
    uint8_t* window = vgaWindow();
    forEachTrueColourRow(big ? BIG_HEIGHT : VIEW_HEIGHT, [&](int row, const uint8_t* bytes) {
        // The bank is changed only at multiples of 32, which works because rows arrive in order
        // from 0.
        if (row % CARD1_ROWS_PER_BANK == 0) {
            portWrite8(GC_INDEX_PORT, GC_BANK);
            // Converts the row to 4 KB units: row 32 lies 65536 bytes in and gives 16, row 96
            // gives 48.
            portWrite8(GC_DATA_PORT, static_cast<uint8_t>((row & 0x1E0) / 2));
            window = vgaWindow();
        }
        std::memcpy(window + margin + (row % CARD1_ROWS_PER_BANK) * CARD1_PITCH, bytes, shownBytes);
    });
    waitForDismissal();
}

void showCard2Picture(int big) {
    int pitch = big ? CARD2_PITCH_BIG : CARD2_PITCH_SMALL;
    int screenWidth = big ? BIG_WIDTH : VIEW_WIDTH;
    int shownBytes = std::min(2 * width(), pitch);
    // At two bytes a pixel, half the gap in pixels is the whole gap in bytes; clearing the lowest
    // bit keeps it on a pixel boundary. A gap of 121 gives 120 bytes, or 60 pixels.
    long margin = width() < screenWidth ? (screenWidth - width()) & ~1L : 0;
    BankedStream stream;
    forEachTrueColourRow(big ? BIG_HEIGHT : VIEW_HEIGHT, [&](int row, uint8_t* bytes) {
        convertRowTo15Bit(bytes, width());
        stream.position = margin + static_cast<long>(row) * pitch;
        stream.write(bytes, shownBytes);
    });
    waitForDismissal();
}

void showCard3Picture() {
    // Doubling needs both sides to fit: 300 x 200 is shown as 600 x 400 with a margin of 20
    // pixels, or 60 bytes.
    int zoom = width() <= CARD3_DOUBLED_WIDTH && height() <= CARD3_DOUBLED_HEIGHT ? 2 : 1;
    // Limits the enlarged row to 640 pixels, exactly the 1920 bytes screenRow holds.
    int shownPixels = std::min(width(), BIG_WIDTH / zoom);
    int shownBytes = shownPixels * zoom * BYTES_PER_PIXEL;
    long margin = centringMargin(zoom * width(), BIG_WIDTH, BYTES_PER_PIXEL);
    static uint8_t screenRow[CARD3_PITCH];
    BankedStream stream;
    int screenRows = 0;
    forEachTrueColourRow(BIG_HEIGHT, [&](int, const uint8_t* bytes) {
        for (int p = 0; p < shownPixels; p++) {
            for (int copy = 0; copy < zoom; copy++) {
                std::memcpy(screenRow + (p * zoom + copy) * BYTES_PER_PIXEL, bytes + p * BYTES_PER_PIXEL,
                            BYTES_PER_PIXEL);
            }
        }
        // screenRows runs on across picture rows, so each one is written zoom times on consecutive
        // screen rows.
        for (int copy = 0; copy < zoom && screenRows < BIG_HEIGHT; copy++, screenRows++) {
            stream.position = margin + static_cast<long>(screenRows) * CARD3_PITCH;
            stream.write(screenRow, shownBytes);
        }
    });
    waitForDismissal();
}
