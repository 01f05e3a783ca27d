"""command-sections.py PROGRAM OUTPUT

Writes a help2man include file with a COMMANDS section: for every command that
`PROGRAM --help` lists under "commands:", what `PROGRAM COMMAND --help` says
(its purpose, usage, arguments, options and notes), as roff. The manual page
then holds every command's options, which the program's own --help leaves to
each command.
"""

import re
import subprocess
import sys

ENTRY = re.compile(r"^  (\S.*?)(?:\s{2,}(\S.*))?$")
CONTINUATION = re.compile(r"^\s{4,}(\S.*)$")


def help_text(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def listed_commands(program_help):
    """The command names under the "commands:" heading, in their order."""
    names, inside = [], False
    for line in program_help.splitlines():
        if line.strip() == "commands:":
            inside = True
        elif inside and line.startswith("  ") and line.strip():
            names.append(line.split()[0])
        elif inside and line.strip():
            break
    return names


def roff_text(text):
    """Text as roff shows it: backslashes and hyphens kept, and no line
    taken for a request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def command_section(program, command, command_help):
    """The .SS block of one command: entries of the Positionals and Options
    lists as tagged paragraphs, every other line as a paragraph of its own."""
    lines = [f'.SS "{program} {command}"']
    in_list = False
    for line in command_help.splitlines():
        if not line.strip():
            in_list = False
            continue
        if re.fullmatch(r"\S.*:", line):
            lines += [".PP", f"\\fB{roff_text(line[:-1])}\\fR"]
            in_list = True
        elif in_list and (continued := CONTINUATION.match(line)):
            if lines[-1].startswith("\\fB"):  # a name too long for its column
                lines.append(roff_text(continued.group(1)))
            else:
                lines[-1] += " " + roff_text(continued.group(1))
        elif in_list and (entry := ENTRY.match(line)):
            lines += [".TP", f"\\fB{roff_text(entry.group(1))}\\fR"]
            if entry.group(2):
                lines.append(roff_text(entry.group(2)))
        else:
            lines += [".PP", roff_text(line.strip())]
    return lines


def main():
    program, output = sys.argv[1], sys.argv[2]
    name = program.rsplit("/", 1)[-1]
    commands = listed_commands(help_text(program, "--help"))
    if not commands:
        sys.exit(f"{program} --help lists no commands")
    lines = ["[COMMANDS]", f"Each command's own help, as \\fB{name} COMMAND \\-\\-help\\fR shows it."]
    for command in commands:
        lines += command_section(name, command, help_text(program, command, "--help"))
    with open(output, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
