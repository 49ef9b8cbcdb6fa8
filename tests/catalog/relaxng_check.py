#!/usr/bin/env python3
"""Checks the RELAX NG schema of the catalog file against tqfields lint.

    relaxng_check.py TQFIELDS SCHEMA XMLLINT [--mutants N] [--seed S]

The bundled catalog must be valid by the schema, and so must every catalog
file of the tests and the fuzz seeds that `tqfields lint` finds clean. Then
the bundled catalog is changed at random, one to three changes at a time,
into N catalogs. Some changes keep it clean (children in another order,
comments, numbers written with blanks or a sign, words in another case,
resource ids, CDATA, conversions for tools); others break it where the schema
can tell (an unknown attribute or element, a number that is no number, an
unknown word, stray text, a second element the loader passes over). Each
catalog that lint finds clean must be valid by the schema, each with a change
of the first kind only must be valid, and each with a change of the second
kind must not be. Exits 1 at the first catalog that says otherwise, naming
its changes.
"""
import argparse
import glob
import os
import random
import subprocess
import sys
import tempfile
import xml.dom.minidom

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUNDLED = os.path.join(ROOT, "data", "Support", "TqFields.fdc")


def lint_clean(tqfields, path):
    return subprocess.run([tqfields, "lint", path], capture_output=True).returncode == 0


def valid(xmllint, schema, path):
    done = subprocess.run([xmllint, "--noout", "--relaxng", schema, path], capture_output=True)
    return done.returncode == 0, done.stderr.decode("utf-8", "replace")


def elements(doc, name):
    return list(doc.getElementsByTagName(name))


def child_elements(node):
    return [c for c in node.childNodes if c.nodeType == c.ELEMENT_NODE]


# Changes that keep the catalog clean: (what, change(doc, rnd)).
def shuffle_children(doc, rnd):
    record = rnd.choice(elements(doc, "Field") + elements(doc, "FormatType") + elements(doc, "Torquel"))
    children = child_elements(record)
    for c in children:
        record.removeChild(c)
    rnd.shuffle(children)
    for c in children:
        record.appendChild(c)


def add_comment(doc, rnd):
    node = rnd.choice(elements(doc, "Field") + elements(doc, "Fields") + elements(doc, "DisplayName"))
    node.insertBefore(doc.createComment(" a note "), node.firstChild)


def integer_spelling(doc, rnd):
    field = rnd.choice(elements(doc, "Field"))
    field.setAttribute(rnd.choice(["fieldType", "evalOption", "visible"]), rnd.choice([" 2 ", "+2", "0", "-3", "007"]))


def word_case(doc, rnd):
    unit = rnd.choice(elements(doc, "Unit") + elements(doc, "DataType"))
    unit.setAttribute("unitType", rnd.choice(["area", " Distance , ANGLE ", "Volume,", "unitless"]))


def resource_id(doc, rnd):
    rnd.choice(elements(doc, "DisplayName")).setAttribute("resId", rnd.choice(["1", "5", "65535", "00042"]))


def category_none(doc, rnd):
    rnd.choice(elements(doc, "Category")).setAttribute("catId", rnd.choice(["-1", " -1", "-0"]))


def drop_optional(doc, rnd):
    node = rnd.choice(elements(doc, "OptionDialog") + elements(doc, "HelpText"))
    node.parentNode.removeChild(node)


def cdata_text(doc, rnd):
    name = rnd.choice(elements(doc, "DisplayName"))
    name.appendChild(doc.createCDATASection(" & more"))


def factor_spelling(doc, rnd):
    rnd.choice(elements(doc, "Unit")).setAttribute("conversionFactor", rnd.choice(["1e3", ".5", "2.", "+0.25"]))


def tool_conversions(doc, rnd):
    torquel = elements(doc, "Torquel")[0]
    lists = elements(doc, "ConversionFactors")
    factors = lists[0] if lists else torquel.appendChild(doc.createElement("ConversionFactors"))
    for _ in range(rnd.randint(0, 3)):
        factor = doc.createElement("ConversionFactor")
        factor.setAttribute("from", "ft")
        factor.setAttribute("to", "m")
        factor.setAttribute("factor", "0.3048")
        factors.appendChild(factor)


KEEPS = [shuffle_children, add_comment, integer_spelling, word_case, resource_id, category_none, drop_optional,
         cdata_text, factor_spelling, tool_conversions]


# Changes that break the catalog where the schema can tell.
def unknown_attribute(doc, rnd):
    node = rnd.choice(elements(doc, "Field") + elements(doc, "Unit") + elements(doc, "Format"))
    node.setAttribute(rnd.choice(["colour", "fieldFromat", "Name"]), "x")


def unknown_element(doc, rnd):
    node = rnd.choice(elements(doc, "Field") + elements(doc, "Category") + elements(doc, "Torquel"))
    node.appendChild(doc.createElement(rnd.choice(["Extra", "DisplayNames"])))


def bad_integer(doc, rnd):
    field = rnd.choice(elements(doc, "Field"))
    field.setAttribute(rnd.choice(["fieldId", "fieldType"]), rnd.choice(["12x", "", "99999999999", "one"]))


def unknown_word(doc, rnd):
    rnd.choice(elements(doc, "Unit")).setAttribute("unitFormat", rnd.choice(["Decimals", "Feet;Inches", "x"]))


def stray_text(doc, rnd):
    node = rnd.choice(elements(doc, "Fields") + elements(doc, "Field") + elements(doc, "OptionDialog"))
    node.appendChild(doc.createTextNode("stray"))


def second_element(doc, rnd):
    field = rnd.choice(elements(doc, "Field"))
    second = doc.createElement("FieldCode")
    second.appendChild(doc.createTextNode("\\TqText \"again\""))
    field.appendChild(second)


def bad_resource_id(doc, rnd):
    rnd.choice(elements(doc, "DisplayName")).setAttribute("resId", rnd.choice(["0", "abc", "70000", ""]))


def bad_factor(doc, rnd):
    rnd.choice(elements(doc, "Unit")).setAttribute("conversionFactor", rnd.choice(["x", "1,5", ""]))


def element_in_text(doc, rnd):
    rnd.choice(elements(doc, "DisplayName")).appendChild(doc.createElement("b"))


BREAKS = [unknown_attribute, unknown_element, bad_integer, unknown_word, stray_text, second_element,
          bad_resource_id, bad_factor, element_in_text]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("tqfields")
    parser.add_argument("schema")
    parser.add_argument("xmllint")
    parser.add_argument("--mutants", type=int, default=120)
    parser.add_argument("--seed", type=int, default=2027)
    args = parser.parse_args()

    ok, report = valid(args.xmllint, args.schema, BUNDLED)
    if not ok:
        print("the bundled catalog is not valid by the schema:\n" + report)
        return 1
    files = sorted(glob.glob(os.path.join(ROOT, "tests", "**", "*.fdc"), recursive=True))
    files += sorted(glob.glob(os.path.join(ROOT, "fuzz", "seeds", "**", "*.fdc"), recursive=True))
    for path in files:
        if lint_clean(args.tqfields, path):
            ok, report = valid(args.xmllint, args.schema, path)
            if not ok:
                print("%s: lint finds it clean, the schema does not:\n%s" % (path, report))
                return 1

    rnd = random.Random(args.seed)
    with open(BUNDLED, encoding="utf-8") as f:
        bundled = f.read()
    with tempfile.TemporaryDirectory() as folder:
        for i in range(args.mutants):
            doc = xml.dom.minidom.parseString(bundled)
            changes = [rnd.choice(KEEPS + BREAKS) for _ in range(rnd.randint(1, 3))]
            for change in changes:
                change(doc, rnd)
            path = os.path.join(folder, "mutant%d.fdc" % i)
            with open(path, "w", encoding="utf-8") as out:
                out.write(doc.toxml())
            ok, report = valid(args.xmllint, args.schema, path)
            clean = lint_clean(args.tqfields, path)
            broken = any(change in BREAKS for change in changes)
            names = ", ".join(change.__name__ for change in changes)
            problem = None
            if clean and not ok:
                problem = "lint finds it clean, the schema does not"
            elif not broken and not ok:
                problem = "changes that keep a catalog clean made it invalid"
            elif broken and ok:
                problem = "a change the schema can tell left it valid"
            if problem:
                print("catalog %d (%s): %s:\n%s" % (i, names, problem, report))
                return 1
    print("the bundled catalog, %d files of the tree and %d changed catalogs agree with the schema" %
          (len(files), args.mutants))
    return 0


if __name__ == "__main__":
    sys.exit(main())
