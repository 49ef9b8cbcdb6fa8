#!/usr/bin/env python3
"""Compares what two tqfields programs dump and lint of the same catalogs, byte for byte.

    dump_identity.py BEFORE AFTER [--generated N] [--seed S]
    dump_identity.py --write CATALOG [--seed S] [--fields N]

The first form runs `dump --json FILE`, `lint FILE` and `lint --json FILE` of
BEFORE and of AFTER on the bundled catalog, every catalog file of the tests and
of the fuzz seeds and N generated catalogs (of growing size, up to some
thousands of fields) and reports each file whose output, error output or exit
status differ; it exits 1 when any does. Use it when the loading or the linter
changes: build the program before and after the change and compare. The second form writes one generated catalog (the tests keep one, with
its dump, as a fixture).

The generated catalogs play every game the loader must get right: element
names in any case and attribute names in another case, records in the wrong
list, texts split by comments and CDATA sections, character and entity
references, resource ids, line breaks of every kind, integers written every
way, categories named with blanks, quotes, repeats and unknown names, and the
same texts again close by and far apart, short and long.
"""
import argparse
import glob
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

WORDS = ["Date", "Time", "Author", "Title", "Area", "Length", "Sheet", "Layer", "Caf\u00e9", "\u20ac",
         "\u03a3\u03bf\u03c2", "Stra\u00dfe", "x", ""]
EVALUATORS = ["TqDate", "TqText", "TqDocProp", "TqFileName", "tqdate", "TqSheet", ""]
INTEGERS = ["0", "1", "-1", "63", "  12", "+5", "4294967295", "99999999999", "abc", "", "7x", "\u00a012"]


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")


class Generator:
    def __init__(self, seed):
        self.random = random.Random(seed)
        self.recent = []  # texts made so far, to be met again close by or far apart

    def pick(self, items):
        return self.random.choice(items)

    def text(self, kind):
        r = self.random.random()
        if self.recent and r < 0.35:
            # Again: mostly one made lately, sometimes one from long ago.
            window = self.recent[-8:] if self.random.random() < 0.7 else self.recent
            return self.pick(window)
        if r < 0.45:
            value = self.pick(WORDS) * self.random.randint(20, 80)  # long: beyond the shared lengths
        else:
            value = "%s %s %d" % (kind, self.pick(WORDS), self.random.randint(0, 5000))
        self.recent.append(value)
        return value

    def name(self, word):
        # Element names in any case; the loader matches them so.
        r = self.random.random()
        if r < 0.1:
            return word.upper()
        if r < 0.2:
            return word.lower()
        return word

    def attribute(self, name, value):
        if self.random.random() < 0.05:
            name = name.capitalize() if name[0].islower() else name.lower()  # never read: another case
        if self.random.random() < 0.05:
            return ""
        quote = self.pick(['"', "'"])
        value = escape(value)
        if quote == "'":
            value = value.replace("'", "&apos;")
        return " %s=%s%s%s" % (name, quote, value, quote)

    def content(self, kind):
        value = escape(self.text(kind))
        r = self.random.random()
        if r < 0.1:
            return value + "<!-- between -->" + escape(self.text(kind))  # the first piece is the text
        if r < 0.15:
            return "<![CDATA[" + self.text(kind).replace("]]>", "") + "]]>"
        if r < 0.2:
            return value + "&amp;&#233;&#x20AC;&e;"
        if r < 0.25:
            return "\r\n  " + value + "\r  \n"
        return value

    def element(self, tag, kind, res=False):
        attrs = self.attribute("resId", self.pick(["2001", "2004", "0", "70000", "x"])) if res else ""
        tag = self.name(tag)
        if self.random.random() < 0.1:
            return "<%s%s/>" % (tag, attrs)
        return "<%s%s>%s</%s>" % (tag, attrs, self.content(kind), tag)

    def categories(self, names):
        if not names or self.random.random() < 0.1:
            return ""
        parts = []
        for _ in range(self.random.randint(1, 4)):
            part = self.pick(names) if self.random.random() < 0.85 else "Unknown%d" % self.random.randint(0, 9)
            r = self.random.random()
            if r < 0.1:
                part = part.upper()
            elif r < 0.2:
                part = "  " + part + "\t"
            elif r < 0.25:
                part = '"' + part + '"'
            parts.append(part)
        return self.pick([",", ";", " , ", ";;"]).join(parts)

    def field(self, categoryNames):
        a = ""
        a += self.attribute("fieldId", self.pick(INTEGERS + [str(self.random.randint(1, 9999))]))
        a += self.attribute("name", self.text("Field"))
        a += self.attribute("evalId", self.pick(EVALUATORS))
        a += self.attribute("fieldType", self.pick(INTEGERS))
        a += self.attribute("fieldFormatType", self.pick(["Date", "String", "Area", "date", ""]))
        a += self.attribute("fieldFormat", self.pick(["M/d/yyyy", "%lu2", "", "h:mm tt"]))
        a += self.attribute("evalOption", self.pick(INTEGERS))
        a += self.attribute("visible", self.pick(INTEGERS))
        body = ""
        if self.random.random() < 0.9:
            body += self.element("DisplayName", "Display", res=self.random.random() < 0.2)
        if self.random.random() < 0.9:
            body += self.element("FieldCode", "\\TqText", res=self.random.random() < 0.1)
        if self.random.random() < 0.9:
            tag = self.name("FieldCategories")
            body += "<%s>%s</%s>" % (tag, escape(self.categories(categoryNames)), tag)
        if self.random.random() < 0.8:
            body += "<%s%s/>" % (self.name("OptionDialog"), self.attribute("class", self.pick(["Dlg", "TqFdDateOptionsDlg", ""])))
        if self.random.random() < 0.05:
            body += "<DisplayName>second, never read</DisplayName>"
        sep = self.pick(["\n        ", "", "\r\n    "])
        tag = self.name("Field")
        return "<%s%s>%s%s%s</%s>" % (tag, a, sep, body, sep, tag)

    def catalog(self, fields):
        categories = max(1, fields // 20)
        names = [self.text("Category") for _ in range(categories)]
        top, torquel = self.name("FieldCatalog"), self.name("Torquel")
        out = ['<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE %s [<!ENTITY e "entity\ntext">]>\n' % top,
               "<%s>\n<!-- a comment -->\n<%s>\n<Fields>\n" % (top, torquel)]
        for i in range(fields):
            out.append(self.field(names) + "\n")
            if self.random.random() < 0.02:
                out.append("<Category name=\"in the wrong list\"/>\n")
        out.append("</Fields>\n<Categories>\n")
        for name in names:
            tag = self.name("Category")
            out.append("<%s%s%s%s>%s</%s>\n" % (
                tag, self.attribute("catId", self.pick(INTEGERS)), self.attribute("name", name),
                self.attribute("visible", self.pick(INTEGERS)),
                self.element("DisplayName", "Category", res=self.random.random() < 0.1), tag))
        out.append("</Categories>\n<DataTypes>\n")
        for _ in range(self.random.randint(0, 6)):
            out.append("<DataType%s%s%s%s%s>%s</DataType>\n" % (
                self.attribute("name", self.text("Type")), self.attribute("dataType", self.pick(["Double", "String", "Long", "x"])),
                self.attribute("unitType", self.pick(["Area", "Distance", "Angle", ""])),
                self.attribute("formatType", self.pick(["Area", "Date", ""])), self.attribute("format", "%lu2"),
                self.element("DisplayName", "Type")))
        out.append("</DataTypes>\n<Units>\n")
        for _ in range(self.random.randint(0, 6)):
            out.append("<Unit%s%s%s%s%s>%s</Unit>\n" % (
                self.attribute("name", self.pick(["ft", "m", " in ", "\u00b0"])),
                self.attribute("conversionFactor", self.pick(["0.5", "1e3", "nan", "", "x", "3.048E-1"])),
                self.attribute("position", self.pick(INTEGERS)),
                self.attribute("unitType", self.pick(["Area", "Distance", ""])),
                self.attribute("unitFormat", self.pick(["Decimal,Feet", "Engineering", ""])),
                self.element("DisplayName", "Unit")))
        out.append("</Units>\n<FormatTypes>\n")
        for _ in range(self.random.randint(0, 4)):
            formats = "".join("<Format%s>%s%s</Format>" % (
                self.attribute("version", self.pick(INTEGERS)), self.element("DisplayName", "Format"),
                self.element("FormatString", "%lu")) for _ in range(self.random.randint(0, 4)))
            out.append("<FormatType%s>%s<Formats>%s<Other/></Formats></FormatType>\n" % (
                self.attribute("name", self.pick(["Area", "Date", "Length"])), self.element("HelpText", "Help"), formats))
        out.append("</FormatTypes>\n</%s>\n<Torquel><Fields><Field name=\"second Torquel, never read\"/></Fields></Torquel>\n" % torquel)
        out.append("</%s>\n" % top)
        return "".join(out)


COMMANDS = [["dump", "--json"], ["lint"], ["lint", "--json"]]


def outputs(program, path):
    """The exit status, output and error output of each command on the file."""
    runs = []
    for command in COMMANDS:
        done = subprocess.run([program] + command + [path], capture_output=True)
        runs.append((done.returncode, done.stdout, done.stderr))
    return runs


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("before", nargs="?")
    parser.add_argument("after", nargs="?")
    parser.add_argument("--generated", type=int, default=12, help="how many generated catalogs (12)")
    parser.add_argument("--seed", type=int, default=2024)
    parser.add_argument("--write", metavar="CATALOG", help="write one generated catalog and stop")
    parser.add_argument("--fields", type=int, default=400, help="fields of the catalog written (400)")
    args = parser.parse_args()
    if args.write:
        with open(args.write, "w", encoding="utf-8", newline="") as out:
            out.write(Generator(args.seed).catalog(args.fields))
        return 0
    if not args.before or not args.after:
        parser.error("give the two programs, or --write")
    files = [os.path.join(ROOT, "data", "Support", "TqFields.fdc")]
    files += sorted(glob.glob(os.path.join(ROOT, "tests", "**", "*.fdc"), recursive=True))
    files += sorted(glob.glob(os.path.join(ROOT, "fuzz", "seeds", "**", "*.fdc"), recursive=True))
    differ = 0
    with tempfile.TemporaryDirectory() as folder:
        for i in range(args.generated):
            path = os.path.join(folder, "generated%d.fdc" % i)
            with open(path, "w", encoding="utf-8", newline="") as out:
                out.write(Generator(args.seed + i).catalog(10 + i * i * 40))
            files.append(path)
        for path in files:
            before, after = outputs(args.before, path), outputs(args.after, path)
            same = before == after
            differ += not same
            name = os.path.relpath(path, ROOT) if path.startswith(ROOT) else os.path.basename(path)
            note = "" if before[0][0] == 0 else " (neither loads it)" if same else ""
            if not same:
                note += " (%s)" % ", ".join(" ".join(c) for c, b, a in zip(COMMANDS, before, after) if b != a)
            print("%s %s%s" % ("same     " if same else "DIFFERENT", name, note))
    print("%d of %d catalogs dump or lint differently" % (differ, len(files)))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
