"""public_surface.py PREFIX SOURCE_HEADERS LIBRARY...

Fails when the installed package shows more than its public surface: the
installed include directory must hold exactly the public headers of
SOURCE_HEADERS (include/tunebrix), and every symbol each installed LIBRARY
exports (nm -D --defined-only) must be a tunebrix:: name those headers declare,
or the type information or virtual table of one of their classes.
"""

import pathlib
import re
import subprocess
import sys

SYMBOL_PREFIXES = ("typeinfo name for ", "typeinfo for ", "vtable for ", "")
DECLARATION = re.compile(
    r"\b(?:class|struct|enum class|enum|using)\s+(?:TUNEBRIX_API\s+)?(\w+)"
    r"|TUNEBRIX_API\s+[\w:<>,&*\s]*?\b(\w+)\s*\(")


def declared_names(headers):
    names = set()
    for header in headers:
        for match in DECLARATION.finditer(header.read_text()):
            names.add(match.group(1) or match.group(2))
    return names


def outside_names(symbols, names):
    """The exported symbols that are not a declared tunebrix:: name."""
    outside = []
    for symbol in symbols:
        for prefix in SYMBOL_PREFIXES:
            if symbol.startswith(prefix + "tunebrix::"):
                rest = symbol[len(prefix + "tunebrix::"):]
                first = re.split(r"::|\(|<|\[| ", rest, maxsplit=1)[0]
                if first not in names:
                    outside.append(symbol)
                break
        else:
            outside.append(symbol)
    return outside


VERSION_NODES = ("TUNEBRIX_1.0", "TUNEBRIX_INTERNAL_1.0")


def exported_symbols(library):
    """The exported names, without their version; the version nodes themselves
    and what the Qt component takes from the control (tunebrix_internal::, in
    its own node) are left out."""
    listing = subprocess.run(["nm", "-D", "--defined-only", "-C", str(library)], check=True,
                             capture_output=True, text=True).stdout
    symbols = []
    for line in listing.splitlines():
        if line.count(" ") < 2:
            continue
        name = line.split(" ", 2)[2]
        if name in VERSION_NODES:
            continue
        if name.endswith("@@TUNEBRIX_INTERNAL_1.0") and name.startswith("tunebrix_internal::"):
            continue
        symbols.append(name.split("@", 1)[0])
    return symbols


def main():
    prefix, source = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    failures = []
    installed = sorted(p.relative_to(prefix / "include")
                       for p in (prefix / "include").rglob("*") if p.is_file())
    public = sorted(pathlib.Path("tunebrix") / p.name for p in source.glob("*.h"))
    if installed != public:
        failures.append(f"installed headers {[str(p) for p in installed]}, "
                        f"public headers {[str(p) for p in public]}")
    names = declared_names(source.glob("*.h"))
    for library in sys.argv[3:]:
        symbols = exported_symbols(library)
        if not any(s.startswith("tunebrix::") for s in symbols):
            failures.append(f"{library} exports no tunebrix:: name")
        for symbol in outside_names(symbols, names):
            failures.append(f"{library} exports {symbol}")
    for failure in failures:
        print(failure)
    if failures:
        sys.exit(1)
    print(f"{len(public)} public headers; libraries export only their names")


if __name__ == "__main__":
    main()
