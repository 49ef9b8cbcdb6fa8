#!/usr/bin/env python3
"""Turns the plain // comments of a public header into Doxygen's comments.

    comment_filter.py HEADER

Doxygen runs it on each header (INPUT_FILTER) and reads what it prints. The
headers carry their documentation as ordinary comments, written as plain text:

- the comment that opens the file says what the file is for: it becomes the
  file's description;
- a comment directly above a declaration describes it;
- a comment at the end of a member or enumerator line describes that line;
- a comment that stands alone (a blank line after it) at the outer level goes
  to the file's description; one inside a class (a section heading) is left;
- a specialisation of a standard template (std::hash of a key type) is left
  out: it is no interface of ours, and Doxygen cannot place it.

The text is escaped so that Doxygen takes it as written, and lines indented
within a comment (tables, examples, lists) are kept as preformatted text.
"""
import re
import sys

STD_SPECIALISATION = re.compile(r"^(struct|class) std::")
COMMENT = re.compile(r"^(\s*)//(?!/)\s?(.*)$")
TRAILING = re.compile(r"^(.*[;,])(\s+)//\s?(.*)$")
# Characters Doxygen would read as commands, tags, entities or links.
SPECIAL = re.compile(r"([\\@<>&#%$])")


def escape(text):
    """Escapes text outside `code spans` and "quoted texts", which Doxygen
    shows as written; an unmatched backtick or quote escapes the rest."""
    out = []
    rest = text
    while rest:
        match = re.search(r'`[^`]*`|"[^"]*"', rest)
        if not match:
            out.append(SPECIAL.sub(r"\\\1", rest))
            break
        out.append(SPECIAL.sub(r"\\\1", rest[:match.start()]))
        out.append(match.group(0))
        rest = rest[match.end():]
    return "".join(out)


def render(lines, indent, command=None):
    """A block of comment texts as one Doxygen comment block. Its lines carry
    no marker, so that preformatted text keeps its columns."""
    out = [indent + "/**"] + ([indent + command] if command else [])
    verbatim = False
    for text in lines:
        text = text.replace("*/", "* /")
        preformatted = text.startswith("  ") or (verbatim and text == "")
        if preformatted and not verbatim:
            out.append(indent + "\\verbatim")
            verbatim = True
        elif verbatim and not preformatted:
            out.append(indent + "\\endverbatim")
            verbatim = False
        out.append((indent + (text if verbatim else escape(text))).rstrip())
    if verbatim:
        out.append(indent + "\\endverbatim")
    out.append(indent + "*/")
    return out


def attaches(line):
    """Whether a comment directly above this code line documents it."""
    code = line.strip()
    if not code or code.startswith("}"):
        return False
    if code.startswith("#"):
        return code.startswith("#define")
    return code not in ("public:", "protected:", "private:")


def trailing(line):
    """A member line's trailing comment as Doxygen's after-member comment."""
    match = TRAILING.match(line)
    if not match or '"' in match.group(1) or "//" in match.group(1):
        return line
    return match.group(1) + match.group(2) + "///< " + escape(match.group(3))


def convert(source):
    lines = source.split("\n")
    out = []
    i = 0
    opening = True
    while i < len(lines):
        if (lines[i].startswith("template <>") and i + 1 < len(lines)
                and STD_SPECIALISATION.match(lines[i + 1])):
            end = i + 1
            while end < len(lines) and not lines[end].startswith("};"):
                end += 1
            out.extend(["/// \\cond"] + lines[i:end + 1] + ["/// \\endcond"])
            i = end + 1
            continue
        match = COMMENT.match(lines[i])
        if not match:
            if lines[i].strip():
                opening = False
            out.append(trailing(lines[i]))
            i += 1
            continue
        indent = match.group(1)
        block = []
        while i < len(lines):
            m = COMMENT.match(lines[i])
            if not m or m.group(1) != indent:
                break
            block.append(m.group(2).rstrip())
            i += 1
        following = lines[i] if i < len(lines) else ""
        if opening or (not indent and not attaches(following)):
            out.extend(render(block, "", "\\file"))
        elif attaches(following):
            out.extend(render(block, indent))
        else:
            out.extend(indent + "// " + text for text in block)
        opening = False
    return "\n".join(out)


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as header:
        sys.stdout.write(convert(header.read()))
