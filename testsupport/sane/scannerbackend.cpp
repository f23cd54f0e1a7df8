// A scanner for the scanning tests, as a SANE backend named "hestovatest": SANE's
// own loader (libsane's dll backend) finds it through LD_LIBRARY_PATH when its
// dll.conf names it, and the program's scanning code reads it as any scanner.
//
// It answers every call on the caller's thread: no reader thread, no pipe. SANE's
// own "test" backend hands each scan to a thread it cancels asynchronously at the
// scan's end, and a test process once hung for good in its first scan there.
//
// What it sends is set in "hestovatest.conf" in SANE_CONFIG_DIR, read at sane_init,
// one "key value" per line:
//   devices N        how many scanners it lists ("0", "1", ...; SANE names them
//                    "hestovatest:0", ...); 1 by default
//   frame F          gray, rgb, or three-pass (a red, a green and a blue frame)
//   depth D          1, 8 or 16 bits a sample
//   pixels P         pixels a line
//   lines L          lines a frame; with "lines-unknown true" the parameters say -1,
//                    as a hand scanner's do, and the frame still ends after L lines
//   fill C           white or black: every sample of the picture
//   colour R G B     instead, for rgb and three-pass frames at 8 or 16 bits, the
//                    intensity (0-255) of each colour of every pixel
//   chunk N          the most bytes one read hands out (to split lines across reads)
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum class FrameKind { Gray, Rgb, ThreePass };

struct Settings
{
    int devices = 1;
    FrameKind frame = FrameKind::Gray;
    int depth = 8;
    int pixels = 8;
    int lines = 8;
    bool linesUnknown = false;
    bool white = false;
    bool coloured = false;
    int colour[3] = { 0, 0, 0 };
    int chunk = 64 * 1024;
};

Settings settings;
std::vector<SANE_Device> deviceRecords;
std::vector<std::string> deviceNames;
std::vector<const SANE_Device *> deviceList;

struct Scanner
{
    int pass = 0;        // the frame of a three-pass scan now read
    bool scanning = false;
    long long sent = 0;  // bytes of the frame handed out
};

SANE_Option_Descriptor optionCount {
    "", SANE_TITLE_NUM_OPTIONS, SANE_DESC_NUM_OPTIONS, SANE_TYPE_INT, SANE_UNIT_NONE,
    sizeof(SANE_Word), SANE_CAP_SOFT_DETECT, SANE_CONSTRAINT_NONE, { nullptr } };

void readSettings()
{
    settings = Settings();
    const char *dirs = std::getenv("SANE_CONFIG_DIR");
    if (!dirs)
        return;
    std::string dir(dirs);
    dir = dir.substr(0, dir.find(':'));
    std::ifstream file(dir + "/hestovatest.conf");
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string key, value;
        if (!(words >> key >> value))
            continue;
        if (key == "devices")
            settings.devices = std::atoi(value.c_str());
        else if (key == "frame")
            settings.frame = value == "rgb" ? FrameKind::Rgb : value == "three-pass" ? FrameKind::ThreePass : FrameKind::Gray;
        else if (key == "depth")
            settings.depth = std::atoi(value.c_str());
        else if (key == "pixels")
            settings.pixels = std::atoi(value.c_str());
        else if (key == "lines")
            settings.lines = std::atoi(value.c_str());
        else if (key == "lines-unknown")
            settings.linesUnknown = value == "true";
        else if (key == "fill")
            settings.white = value == "white";
        else if (key == "colour") {
            settings.coloured = true;
            settings.colour[0] = std::atoi(value.c_str());
            words >> settings.colour[1] >> settings.colour[2];
        } else if (key == "chunk")
            settings.chunk = std::max(1, std::atoi(value.c_str()));
    }
}

int bytesPerLine()
{
    const int channels = settings.frame == FrameKind::Rgb ? 3 : 1;
    const int samples = channels * settings.pixels;
    return settings.depth == 1 ? channels * ((settings.pixels + 7) / 8) : samples * (settings.depth / 8);
}

// Every byte of the picture. One-bit grey counts a set bit as black, one-bit
// colour as full intensity; eight and sixteen bits count 0xff as full.
// A coloured picture repeats its red, green and blue samples along each line (each
// byte of a sixteen-bit sample alike), or sends each in its own pass.
unsigned char byteAt(const Scanner &scanner, long long offset)
{
    if (settings.coloured && settings.depth != 1 && settings.frame != FrameKind::Gray) {
        if (settings.frame == FrameKind::ThreePass)
            return static_cast<unsigned char>(settings.colour[scanner.pass]);
        const long long sample = offset % bytesPerLine() / (settings.depth / 8);
        return static_cast<unsigned char>(settings.colour[sample % 3]);
    }
    const bool setBits = settings.depth == 1 && settings.frame == FrameKind::Gray ? !settings.white : settings.white;
    return setBits ? 0xff : 0x00;
}

// A name the scanner lists, or none (its first).
bool listedDevice(SANE_String_Const name)
{
    if (!name || !*name)
        return settings.devices > 0;
    return std::find(deviceNames.begin(), deviceNames.end(), name) != deviceNames.end();
}

} // namespace

#define BACKEND_EXPORT extern "C" __attribute__((visibility("default")))

BACKEND_EXPORT SANE_Status sane_hestovatest_init(SANE_Int *version, SANE_Auth_Callback)
{
    if (version)
        *version = SANE_VERSION_CODE(SANE_CURRENT_MAJOR, 0, 0);
    readSettings();
    deviceNames.clear();
    deviceRecords.clear();
    deviceList.clear();
    for (int i = 0; i < settings.devices; ++i)
        deviceNames.push_back(std::to_string(i));
    for (const std::string &name : deviceNames)
        deviceRecords.push_back({ name.c_str(), "Hestova", "Test scanner", "flatbed scanner" });
    for (const SANE_Device &device : deviceRecords)
        deviceList.push_back(&device);
    deviceList.push_back(nullptr);
    return SANE_STATUS_GOOD;
}

BACKEND_EXPORT void sane_hestovatest_exit()
{
    deviceList.clear();
    deviceRecords.clear();
    deviceNames.clear();
}

BACKEND_EXPORT SANE_Status sane_hestovatest_get_devices(const SANE_Device ***list, SANE_Bool)
{
    *list = deviceList.data();
    return SANE_STATUS_GOOD;
}

BACKEND_EXPORT SANE_Status sane_hestovatest_open(SANE_String_Const name, SANE_Handle *handle)
{
    if (!listedDevice(name))
        return SANE_STATUS_INVAL;
    *handle = new Scanner;
    return SANE_STATUS_GOOD;
}

BACKEND_EXPORT void sane_hestovatest_close(SANE_Handle handle)
{
    delete static_cast<Scanner *>(handle);
}

BACKEND_EXPORT const SANE_Option_Descriptor *sane_hestovatest_get_option_descriptor(SANE_Handle, SANE_Int option)
{
    return option == 0 ? &optionCount : nullptr;
}

BACKEND_EXPORT SANE_Status sane_hestovatest_control_option(SANE_Handle, SANE_Int option, SANE_Action action,
                                                           void *value, SANE_Int *info)
{
    if (info)
        *info = 0;
    if (option != 0 || action != SANE_ACTION_GET_VALUE)
        return SANE_STATUS_INVAL;
    *static_cast<SANE_Word *>(value) = 1;
    return SANE_STATUS_GOOD;
}

BACKEND_EXPORT SANE_Status sane_hestovatest_get_parameters(SANE_Handle handle, SANE_Parameters *parameters)
{
    const Scanner &scanner = *static_cast<Scanner *>(handle);
    static const SANE_Frame passes[] = { SANE_FRAME_RED, SANE_FRAME_GREEN, SANE_FRAME_BLUE };
    parameters->format = settings.frame == FrameKind::Gray ? SANE_FRAME_GRAY
        : settings.frame == FrameKind::Rgb                 ? SANE_FRAME_RGB
                                                           : passes[scanner.pass];
    parameters->last_frame = settings.frame != FrameKind::ThreePass || scanner.pass == 2;
    parameters->bytes_per_line = bytesPerLine();
    parameters->pixels_per_line = settings.pixels;
    parameters->lines = settings.linesUnknown ? -1 : settings.lines;
    parameters->depth = settings.depth;
    return SANE_STATUS_GOOD;
}

BACKEND_EXPORT SANE_Status sane_hestovatest_start(SANE_Handle handle)
{
    Scanner &scanner = *static_cast<Scanner *>(handle);
    if (scanner.scanning)
        return SANE_STATUS_DEVICE_BUSY;
    scanner.scanning = true;
    scanner.sent = 0;
    return SANE_STATUS_GOOD;
}

BACKEND_EXPORT SANE_Status sane_hestovatest_read(SANE_Handle handle, SANE_Byte *data, SANE_Int most,
                                                 SANE_Int *length)
{
    Scanner &scanner = *static_cast<Scanner *>(handle);
    *length = 0;
    if (!scanner.scanning)
        return SANE_STATUS_INVAL;
    const long long frame = static_cast<long long>(bytesPerLine()) * settings.lines;
    if (scanner.sent >= frame) {
        // The frame is whole: the next start reads the next pass, after the last one a new scan.
        scanner.scanning = false;
        if (settings.frame == FrameKind::ThreePass)
            scanner.pass = (scanner.pass + 1) % 3;
        return SANE_STATUS_EOF;
    }
    const long long count = std::min<long long>({ frame - scanner.sent, most, settings.chunk });
    for (long long i = 0; i < count; ++i)
        data[i] = byteAt(scanner, scanner.sent + i);
    scanner.sent += count;
    *length = static_cast<SANE_Int>(count);
    return SANE_STATUS_GOOD;
}

BACKEND_EXPORT void sane_hestovatest_cancel(SANE_Handle handle)
{
    Scanner &scanner = *static_cast<Scanner *>(handle);
    scanner.scanning = false;
    scanner.pass = 0;
}

BACKEND_EXPORT SANE_Status sane_hestovatest_set_io_mode(SANE_Handle, SANE_Bool nonBlocking)
{
    return nonBlocking ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
}

BACKEND_EXPORT SANE_Status sane_hestovatest_get_select_fd(SANE_Handle, SANE_Int *)
{
    return SANE_STATUS_UNSUPPORTED;
}
