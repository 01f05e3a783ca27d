/*
 * Builds the type library's IDL text as one string. It writes a header with version, locale and
 * name, then one typedef enum per enumeration, then the dual default interface from
 * player_members() and the event dispinterface from event_members(). It ends with a control
 * coclass that names both as defaults; write_member renders each member.
 */
#include "control/type_library_text.h"

#include <cstdio>
#include <sstream>

#include "control/type_library.h"

namespace tunebrix::typelib {

namespace {

// None breaks out to the shared fallback below, so a member without a result type reads as void.
std::string_view idl_type(Type type) {
    switch (type) {
        case Type::I2:
            return "short";
        case Type::I4:
            return "long";
        case Type::Bstr:
            return "BSTR";
        case Type::Bool:
            return "VARIANT_BOOL";
        case Type::Date:
            return "DATE";
        case Type::Collection:
            return "Collection*";
        case Type::SPriority:
            return "sPriority";
        case Type::SOutput:
            return "sOutput";
        case Type::None:
            break;
    }
    return "void";
}

// The cast to unsigned prints a negative id as its two's-complement bits, e.g. -1 gives
// 0xFFFFFFFF; 0x, eight digits and the terminator fit in 16 bytes.
std::string hex_id(std::int32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(id));
    return text;
}

void write_member(std::ostringstream& out, const Member& m, bool dispatch_only) {
    out << "        [id(" << hex_id(m.id) << ")";
    if (m.kind == Kind::PropGet) out << ", propget";
    if (m.kind == Kind::PropPut) out << ", propput";
    // Event methods are declared void, while dual interface members return HRESULT and hand back
    // any result through a trailing retval pointer.
    out << "]\n        " << (dispatch_only ? "void " : "HRESULT ") << m.name << "(";
    bool first = true;
    for (const Param& p : m.parameters()) {
        out << (first ? "" : ", ") << "[in" << (p.by_ref ? ", out" : "")
            << (p.optional ? ", optional" : "") << "] " << idl_type(p.type)
            << (p.by_ref ? "* " : " ") << p.name;
        first = false;
    }
    // The result goes after every parameter and needs a comma only when a parameter came before
    // it.
    if (m.result != Type::None) {
        out << (first ? "" : ", ") << "[out, retval] " << idl_type(m.result) << "* result";
    }
    out << ");\n";
}

}  // namespace

std::string IdlText() {
    std::ostringstream out;
    out << "[version(" << kMajorVersion << "." << kMinorVersion << "), lcid(" << hex_id(kLocale)
        << "), control, helpstring(\"" << kLibraryName << "\")]\nlibrary " << kLibraryName
        << "\n{\n";
    for (const Enumeration& e : enumerations()) {
        out << "    typedef enum {\n";
        for (const EnumValue& v : e.values)
            out << "        " << v.name << " = " << v.value << ",\n";
        out << "    } " << e.name << ";\n\n";
    }
    out << "    [dual, hidden, nonextensible, oleautomation]\n    interface " << kDefaultInterface
        << " : IDispatch\n    {\n";
    for (const Member& m : player_members()) write_member(out, m, false);
    out << "    };\n\n    [hidden, nonextensible]\n    dispinterface " << kEventInterface
        << "\n    {\n    methods:\n";
    for (const Member& m : event_members()) write_member(out, m, true);
    out << "    };\n\n    [control]\n    coclass " << kClassName
        << "\n    {\n        [default] interface " << kDefaultInterface
        << ";\n        [default, source] dispinterface " << kEventInterface << ";\n    };\n};\n";
    return out.str();
}

}  // namespace tunebrix::typelib
