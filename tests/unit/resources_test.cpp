// Reads the resources back from the built program with the platform's own
// calls, so what is checked is what windres wrote, not what the script says.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "resources/resource.h"

namespace {

// Opens the built program once per suite and lends every test in it the same module handle through
// s_module. IconGroup derives from this class and is a suite of its own, so the file is loaded and
// freed again for it.
class Program : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The program is mapped as data laid out like an image: its resources can be found, but
        // its entry point does not run and its imports are not loaded.
        s_module = LoadLibraryExW(QUENDRIL_EXE_PATH, nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    static void TearDownTestSuite() {
        FreeLibrary(s_module);
        s_module = nullptr;
    }
    // A fatal failure here skips the test body. That matters because the resource calls take a
    // null module to mean the running process, so the tests would read their own executable.
    void SetUp() override { ASSERT_NE(s_module, nullptr) << "cannot open " << QUENDRIL_EXE_PATH; }

    // A resource's bytes in English (United States).
    static std::vector<BYTE> Bytes(LPCWSTR type, LPCWSTR name) {
        // The language id is the sublanguage shifted left ten bits plus the primary language: 1 *
        // 1024 + 9 = 1033, the number the enumeration test expects.
        HRSRC info = FindResourceExW(s_module, type, name,
                                     MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        // A missing resource comes back as an empty vector, so callers test for empty or let at(0)
        // throw.
        if (info == nullptr) {
            return {};
        }
        const BYTE* pData = static_cast<const BYTE*>(LockResource(LoadResource(s_module, info)));
        return std::vector<BYTE>(pData, pData + SizeofResource(s_module, info));
    }

    static inline HMODULE s_module = nullptr;
};

// ---- Every resource, and only these, in language 1033 ----

using ResourceKey = std::tuple<int, int, int>;  // type, id, language

// Innermost of three nested enumerations. The address of the caller's set travels as param from
// AddType through AddName to here. An integer id is carried in the pointer value itself; a
// resource with a string name is recorded as -1, which matches no expected key and so fails the
// comparison.
BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR param) {
    reinterpret_cast<std::set<ResourceKey>*>(param)->insert(
        {static_cast<int>(reinterpret_cast<ULONG_PTR>(type)),
         IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<ULONG_PTR>(name)) : -1,
         language});
    return TRUE;
}

BOOL CALLBACK AddName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
    EnumResourceLanguagesW(module, type, name, AddLanguage, param);
    // TRUE asks for the next name; FALSE would end the enumeration early and leave keys out of the
    // set.
    return TRUE;
}

BOOL CALLBACK AddType(HMODULE module, LPWSTR type, LONG_PTR param) {
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this callback
    // must return a BOOL.
    EXPECT_TRUE(IS_INTRESOURCE(type)) << "a resource type by name";
    EnumResourceNamesW(module, type, AddName, param);
    return TRUE;
}

TEST_F(Program, HoldsExactlyItsResourcesAllInUsEnglish) {
    std::set<ResourceKey> found;
    EnumResourceTypesW(s_module, AddType, reinterpret_cast<LONG_PTR>(&found));
    const int us = 1033;
    // Both icon groups come from one file; windres stores its two pictures
    // once per group.
    const std::set<ResourceKey> expected = {
        {6, 103 / 16 + 1, us},  // the string block holding 103 and 109
        {4, RES_MAIN, us},      {9, RES_MAIN, us},     {5, RES_ABOUT, us},
        {14, RES_ICON, us},     {14, RES_ICON_SMALL, us},
        {3, 1, us},             {3, 2, us},            {3, 3, us},
        {3, 4, us},             {24, 1, us},
    };
    // Comparing whole sets catches a missing resource and an extra one alike.
    EXPECT_EQ(found, expected);
}

TEST_F(Program, StringTableHoldsTitleAndClassNameOnly) {
    wchar_t text[100] = {};
    ASSERT_GT(LoadStringW(s_module, RES_TITLE, text, 100), 0);
    EXPECT_STREQ(text, L"Quendril");
    ASSERT_GT(LoadStringW(s_module, RES_MAIN, text, 100), 0);
    EXPECT_STREQ(text, L"QUENDRIL");
    int present = 0;
    // Strings are stored in blocks of sixteen. Id 103 lies in block 103 / 16 + 1 = 7, which covers
    // ids 96 to 111, exactly the range walked here. An unused slot has length zero and loads as 0,
    // so it is not counted.
    for (UINT id = 96; id < 112; ++id) {
        present += LoadStringW(s_module, id, text, 100) > 0 ? 1 : 0;
    }
    EXPECT_EQ(present, 2);
}

TEST_F(Program, MenuHasFileExitAndHelpAbout) {
    // The template starts with a version word, 0 for the standard form and 1 for the extended one.
    // If the menu is missing, at(0) throws and the test fails.
    EXPECT_EQ(Bytes(RT_MENU, MAKEINTRESOURCEW(RES_MAIN)).at(0), 0) << "a standard template";
    HMENU menu = LoadMenuW(s_module, MAKEINTRESOURCEW(RES_MAIN));
    ASSERT_NE(menu, nullptr);
    struct Expected {
        const wchar_t* dropDown;
        const wchar_t* item;
        UINT id;
    };
    const Expected expected[] = {{L"&File", L"E&xit", CMD_EXIT},
                                 {L"&Help", L"&About ...", CMD_ABOUT}};
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    for (int i = 0; i < 2; ++i) {
        wchar_t text[64] = {};
        // The top entries open submenus and have no command id to look them up by, so they are
        // addressed by position.
        GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text, expected[i].dropDown);
        HMENU sub = GetSubMenu(menu, i);
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(GetMenuItemCount(sub), 1);
        GetMenuStringW(sub, 0, text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text, expected[i].item);
        EXPECT_EQ(GetMenuItemID(sub, 0), expected[i].id);
        // None of these bits may be set: the entry has to be a plain, enabled, unchecked command.
        EXPECT_EQ(GetMenuState(sub, 0, MF_BYPOSITION) &
                      (MF_SEPARATOR | MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_POPUP),
                  0u);
    }
    // A menu that belongs to no window must be destroyed by its owner; its submenus go with it.
    DestroyMenu(menu);
}

TEST_F(Program, AcceleratorsAreAltCharactersForAbout) {
    HACCEL table = LoadAcceleratorsW(s_module, MAKEINTRESOURCEW(RES_MAIN));
    ASSERT_NE(table, nullptr);
    ACCEL entries[4] = {};
    // The buffer has room for four, so a third or fourth entry would show in the returned count
    // instead of being cut off.
    ASSERT_EQ(CopyAcceleratorTableW(table, entries, 4), 2);
    // FALT alone means that FVIRTKEY is not set, so key is a character code, and that neither
    // Shift nor Ctrl is asked for.
    EXPECT_EQ(entries[0].fVirt, FALT);
    EXPECT_EQ(entries[0].key, '?');
    EXPECT_EQ(entries[0].cmd, CMD_ABOUT);
    EXPECT_EQ(entries[1].fVirt, FALT);
    EXPECT_EQ(entries[1].key, '/');
    EXPECT_EQ(entries[1].cmd, CMD_ABOUT);
    DestroyAcceleratorTable(table);
}

// ---- The About box's template, read field by field ----

class TemplateReader {
public:
    // Keeps a reference, not a copy, so the vector must outlive the reader. Each read moves the
    // position on, so calls must follow the order of the fields in the template.
    explicit TemplateReader(const std::vector<BYTE>& bytes) : bytes_(bytes) {}

    WORD Word() { return Take<WORD>(); }
    DWORD Dword() { return Take<DWORD>(); }
    // Coordinates are signed 16-bit values; the cast keeps a negative one negative.
    short Short() { return static_cast<short>(Take<WORD>()); }
    BYTE Byte() { return Take<BYTE>(); }
    // A string, or an ordinal written as "#n".
    std::wstring SzOrOrdinal() {
        // The word 0xFFFF announces an ordinal in the word after it: FFFF 0082 becomes "#130". A
        // lone zero word is an empty string and falls through to Sz.
        if (Peek() == 0xFFFF) {
            Word();
            return L"#" + std::to_wstring(Word());
        }
        return Sz();
    }
    std::wstring Sz() {
        std::wstring text;
        // Past the end Word gives 0, so a string without its terminator still ends the loop and
        // sets the overrun flag.
        for (WORD ch = Word(); ch != 0; ch = Word()) {
            text += static_cast<wchar_t>(ch);
        }
        return text;
    }
    // Rounds up to a multiple of four counted from the start of the template: 50 becomes 52, and
    // 52 stays.
    void AlignDword() { at_ = (at_ + 3) & ~size_t(3); }
    bool Overran() const { return overran_; }

private:
    WORD Peek() const {
        return at_ + 2 <= bytes_.size() ? *reinterpret_cast<const WORD*>(&bytes_[at_]) : 0;
    }
    template <typename T>
    T Take() {
        // A read that does not fit returns zero and leaves the position alone. The flag is never
        // cleared, so one check after the last read covers them all.
        if (at_ + sizeof(T) > bytes_.size()) {
            overran_ = true;
            return T();
        }
        T value;
        memcpy(&value, &bytes_[at_], sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    const std::vector<BYTE>& bytes_;
    size_t at_ = 0;
    bool overran_ = false;
};

struct ControlTemplate {
    DWORD helpId;
    DWORD exStyle;
    DWORD style;
    short x, y, cx, cy;
    int id;
    std::wstring windowClass;
    std::wstring text;
    WORD extra;
};

// EXPECT_EQ needs this. A field added to the struct must be added to both ties, or differences in
// it go unnoticed.
bool operator==(const ControlTemplate& a, const ControlTemplate& b) {
    return std::tie(a.helpId, a.exStyle, a.style, a.x, a.y, a.cx, a.cy, a.id, a.windowClass,
                    a.text, a.extra) == std::tie(b.helpId, b.exStyle, b.style, b.x, b.y, b.cx,
                                                 b.cy, b.id, b.windowClass, b.text, b.extra);
}

// GoogleTest finds this by its name and the argument's type and uses it to print both sides of a
// failed comparison.
void PrintTo(const ControlTemplate& c, std::ostream* os) {
    std::string text(c.text.begin(), c.text.end());
    std::string cls(c.windowClass.begin(), c.windowClass.end());
    *os << cls << " \"" << text << "\" id " << c.id << " style " << std::hex << c.style
        << " ex " << c.exStyle << std::dec << " at " << c.x << "," << c.y << " " << c.cx << "x"
        << c.cy << " help " << c.helpId << " extra " << c.extra;
}

// windres names the dialog classes by string, the dialog manager reads the
// string and the ordinal alike; accept both spellings.
std::wstring ClassName(const std::wstring& raw) {
    // Ordinals 130 and 128 are the system's Static and Button classes. Names are compared without
    // regard to case, and any other class passes through unchanged so that it shows in the
    // failure.
    if (raw == L"#130") return L"Static";
    if (raw == L"#128") return L"Button";
    if (lstrcmpiW(raw.c_str(), L"static") == 0) return L"Static";
    if (lstrcmpiW(raw.c_str(), L"button") == 0) return L"Button";
    return raw;
}

TEST_F(Program, AboutBoxTemplateIsAsDesigned) {
    std::vector<BYTE> bytes = Bytes(RT_DIALOG, MAKEINTRESOURCEW(RES_ABOUT));
    ASSERT_FALSE(bytes.empty());
    TemplateReader t(bytes);
    EXPECT_EQ(t.Word(), 1);       // dlgVer: an extended template
    EXPECT_EQ(t.Word(), 0xFFFF);  // signature
    EXPECT_EQ(t.Dword(), 0u);     // help id
    EXPECT_EQ(t.Dword(), 0u);     // extended style
    // DS_SETFONT is what puts the font fields after the title; the point size, weight, italic,
    // character set and typeface reads below depend on it.
    EXPECT_EQ(t.Dword(), static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                                            DS_SETFONT | DS_FIXEDSYS));
    const WORD count = t.Word();
    EXPECT_EQ(count, 4);
    EXPECT_EQ(t.Short(), 0);
    EXPECT_EQ(t.Short(), 0);
    EXPECT_EQ(t.Short(), 170);
    EXPECT_EQ(t.Short(), 62);
    EXPECT_EQ(t.SzOrOrdinal(), L"");  // no menu
    EXPECT_EQ(t.SzOrOrdinal(), L"");  // the system's dialog class
    EXPECT_EQ(t.Sz(), L"About Quendril");
    EXPECT_EQ(t.Word(), 8);  // point size
    EXPECT_EQ(t.Word(), 0);  // weight
    EXPECT_EQ(t.Byte(), 0);  // not italic
    EXPECT_EQ(t.Byte(), 1);  // character set
    EXPECT_EQ(t.Sz(), L"MS Shell Dlg");

    const DWORD child = WS_CHILD | WS_VISIBLE;
    const std::vector<ControlTemplate> expected = {
        {0, 0, child | SS_ICON, 14, 14, 21, 20, -1, L"Static", L"#107", 0},
        {0, 0, child | SS_LEFT | SS_NOPREFIX | WS_GROUP, 42, 14, 114, 8, -1, L"Static",
         L"Quendril, Version 1.0", 0},
        {0, 0, child | SS_LEFT | WS_GROUP, 42, 26, 114, 8, -1, L"Static", L"", 0},
        {0, 0, child | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 113, 41, 50, 14, IDOK,
         L"Button", L"OK", 0},
    };
    // Bounded by both counts, because the count check above is not fatal and expected must not be
    // indexed past its end.
    for (WORD i = 0; i < count && i < expected.size(); ++i) {
        // Each control starts on a four-byte boundary, while the strings before it can end between
        // two. Without this step every later field would be read from the wrong offset.
        t.AlignDword();
        ControlTemplate c;
        c.helpId = t.Dword();
        c.exStyle = t.Dword();
        c.style = t.Dword();
        c.x = t.Short();
        c.y = t.Short();
        c.cx = t.Short();
        c.cy = t.Short();
        // Stored as 0xFFFFFFFF for controls without an id of their own, which the cast turns into
        // the -1 expected above.
        c.id = static_cast<int>(t.Dword());
        c.windowClass = ClassName(t.SzOrOrdinal());
        c.text = t.SzOrOrdinal();
        c.extra = t.Word();
        if (i == 2) {
            // The second line is free text; it must say something.
            EXPECT_FALSE(c.text.empty());
            // Cleared to match the empty text in expected, so the other fields of this control are
            // still compared.
            c.text.clear();
        }
        EXPECT_EQ(c, expected[i]) << "control " << i;
    }
    // Reads past the end yield zeros, which could pass for the zeros expected above; only the flag
    // tells them apart.
    EXPECT_FALSE(t.Overran());
}

// ---- Icons ----

#pragma pack(push, 2)
struct GroupEntry {
    // Two-byte packing makes the entry 4 + 2 + 2 + 4 + 2 = 14 bytes, as stored in the file.
    // Default alignment would pad it to 16 and break both the size check and the offsets.
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

class IconGroup : public Program, public ::testing::WithParamInterface<int> {};

TEST_P(IconGroup, Holds32PixelPicturesAt4And8BitsWithMasks) {
    std::vector<BYTE> group = Bytes(RT_GROUP_ICON, MAKEINTRESOURCEW(GetParam()));
    ASSERT_GE(group.size(), 6u);
    // The group header is three words, and the picture count is the last of them, at offset 4.
    const WORD count = *reinterpret_cast<const WORD*>(&group[4]);
    ASSERT_EQ(count, 2);
    // With two pictures, 6 + 2 * 14 = 34 bytes.
    ASSERT_EQ(group.size(), 6 + count * sizeof(GroupEntry));
    // A multiset ignores the order of the pictures but keeps duplicates, so two of the same depth
    // would fail.
    std::multiset<int> depths;
    for (WORD i = 0; i < count; ++i) {
        GroupEntry entry;
        memcpy(&entry, &group[6 + i * sizeof(GroupEntry)], sizeof(entry));
        EXPECT_EQ(entry.width, 32);
        EXPECT_EQ(entry.height, 32);
        std::vector<BYTE> image = Bytes(RT_ICON, MAKEINTRESOURCEW(entry.id));
        ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
        BITMAPINFOHEADER header;
        memcpy(&header, image.data(), sizeof(header));
        ASSERT_EQ(header.biSize, sizeof(BITMAPINFOHEADER)) << "a classic bitmap, not a PNG";
        EXPECT_EQ(header.biWidth, 32);
        EXPECT_EQ(header.biHeight, 64) << "colour bits and mask";
        EXPECT_EQ(header.biBitCount, entry.bitCount);
        // Four bytes per palette colour. At 4 bits the whole picture is 40 + 64 + 512 + 128 = 744
        // bytes, at 8 bits 40 + 1024 + 1024 + 128 = 2216.
        const size_t palette = (size_t{1} << header.biBitCount) * 4;
        const size_t colour = 32 * 32 * header.biBitCount / 8;
        const size_t mask = 32 * 4;  // rows of 32 bits
        EXPECT_EQ(image.size(), sizeof(header) + palette + colour + mask);
        depths.insert(header.biBitCount);
        // Lets the system build an icon from the bytes, which the size arithmetic alone does not
        // prove possible.
        HICON icon = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE,
                                              0x00030000, 32, 32, 0);
        EXPECT_NE(icon, nullptr);
        DestroyIcon(icon);
    }
    EXPECT_EQ(depths, (std::multiset<int>{4, 8}));
}

INSTANTIATE_TEST_SUITE_P(Groups, IconGroup, ::testing::Values(RES_ICON, RES_ICON_SMALL));

// ---- Manifest ----

// The names of a document's elements in the order they open; declarations,
// comments and closing tags left out.
std::vector<std::string> ElementNames(const std::string& xml) {
    std::vector<std::string> names;
    for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        const size_t start = at + 1;
        if (start < xml.size() && (xml[start] == '?' || xml[start] == '!' || xml[start] == '/')) {
            continue;
        }
        // The name ends at the first blank, slash or closing bracket, so attributes are dropped
        // and a self-closing tag gives its bare name.
        names.push_back(xml.substr(start, xml.find_first_of(" \t\r\n/>", start) - start));
    }
    return names;
}

TEST_F(Program, ManifestAsksToRunAsInvokerAndNothingElse) {
    std::vector<BYTE> bytes = Bytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(bytes.empty());
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("encoding=\"UTF-8\""), std::string::npos);
    EXPECT_NE(text.find("manifestVersion=\"1.0\""), std::string::npos);
    EXPECT_NE(text.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
              std::string::npos);
    EXPECT_EQ(text.find("dependency"), std::string::npos);
    EXPECT_EQ(text.find("assemblyIdentity"), std::string::npos);
    EXPECT_EQ(text.find("compatibility"), std::string::npos);
    // Nor any other setting: no DPI awareness, long paths or heap type.
    const std::vector<std::string> only = {"assembly", "trustInfo", "security",
                                           "requestedPrivileges", "requestedExecutionLevel"};
    // Compares order and number too, so a repeated or additional element fails even if its name is
    // not among those searched for above.
    EXPECT_EQ(ElementNames(text), only);
}

}  // namespace
