// Shared pieces of the window manager's tests: a program entry that runs a message loop over
// windows a test makes on the UI thread, a recording window class, and a builder of binary
// dialog templates in memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testing/driver.h"

#include "../../platform/linux/include/w32/comctl.h"
#include "../../platform/linux/include/w32/kernel.h"
#include "../../platform/linux/include/w32/resource.h"
#include "../../platform/linux/include/w32/user.h"
#include "../../platform/linux/system/clock.h"
#include "../../platform/linux/system/simulated.h"

namespace usertest {

// An entry that only runs a message loop until WM_QUIT: the test makes its windows through
// ProgramRun::OnUi.
using w32test::MessageLoopEntry;

// A class whose procedure answers everything with DefWindowProcW; the driver's log records
// what it receives.
inline constexpr char16_t kPlainClass[] = u"UserTestPlain";
inline constexpr char16_t kDoubleClickClass[] = u"UserTestDoubleClicks";

inline void RegisterTestClasses()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = kPlainClass;
    RegisterClassW(&windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpszClassName = kDoubleClickClass;
    RegisterClassW(&windowClass);
}

inline HWND MakeWindow(DWORD style, int x, int y, int width, int height, HWND parent = nullptr, DWORD exStyle = 0,
                       const char16_t* className = kPlainClass, int id = 0)
{
    return CreateWindowExW(exStyle, className, u"Test", style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
}

// Builds a classic DLGTEMPLATE with its items, DWORD aligned as the format wants.
class TemplateBuilder {
public:
    TemplateBuilder(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, std::u16string title,
                    std::u16string face = u"", WORD pointSize = 0)
    {
        Dword(style);
        Dword(exStyle);
        countOffset_ = bytes_.size();
        Word(0);
        Word(static_cast<WORD>(x));
        Word(static_cast<WORD>(y));
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Word(0);  // no menu
        Word(0);  // the default class
        String(title);
        if (style & DS_SETFONT) {
            Word(pointSize);
            String(face);
        }
    }

    // A control with a class name, or (className empty) with a standard class ordinal.
    TemplateBuilder& Item(DWORD style, short x, short y, short cx, short cy, WORD id, std::u16string className,
                          std::u16string text, WORD classOrdinal = 0, DWORD exStyle = 0)
    {
        Align();
        Dword(style);
        Dword(exStyle);
        Word(static_cast<WORD>(x));
        Word(static_cast<WORD>(y));
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Word(id);
        if (className.empty()) {
            Word(0xFFFF);
            Word(classOrdinal);
        } else {
            String(className);
        }
        String(text);
        Word(0);  // no creation data
        ++count_;
        std::memcpy(bytes_.data() + countOffset_, &count_, sizeof count_);
        return *this;
    }

    // The bytes, in memory that keeps DWORD alignment.
    const DLGTEMPLATE* Template()
    {
        storage_.assign((bytes_.size() + 3) / 4, 0);
        std::memcpy(storage_.data(), bytes_.data(), bytes_.size());
        return reinterpret_cast<const DLGTEMPLATE*>(storage_.data());
    }
    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    void Word(WORD value)
    {
        bytes_.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes_.push_back(static_cast<uint8_t>(value >> 8));
    }
    void Dword(DWORD value)
    {
        Word(static_cast<WORD>(value & 0xFFFF));
        Word(static_cast<WORD>(value >> 16));
    }
    void String(const std::u16string& text)
    {
        for (char16_t c : text)
            Word(c);
        Word(0);
    }
    void Align()
    {
        while (bytes_.size() % 4)
            bytes_.push_back(0);
    }

    std::vector<uint8_t> bytes_;
    std::vector<uint32_t> storage_;
    size_t countOffset_ = 0;
    WORD count_ = 0;
};

// The messages of one window, in order, restricted to a set of message numbers.
inline std::vector<UINT> MessageNumbers(const std::vector<w32test::LoggedMessage>& log, HWND hwnd,
                                        const std::vector<UINT>& wanted)
{
    std::vector<UINT> result;
    for (const auto& entry : log) {
        if (hwnd && entry.hwnd != hwnd)
            continue;
        for (UINT message : wanted)
            if (entry.message == message)
                result.push_back(entry.message);
    }
    return result;
}

}  // namespace usertest
