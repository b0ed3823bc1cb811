#!/usr/bin/python3
"""Doxygen input filter for the headers under nuv/.

The headers are commented with plain // comments: a banner ("// File: path" and a few
lines on what the file offers), then a comment block directly above each declaration.
This filter turns them into Doxygen comments on the fly, so the headers keep their
style:

- the banner becomes the \\file description; a header in nuv/<module>/ puts its
  declarations into the module's group, an umbrella header nuv/Nuv_<module>.h defines
  that group with its own banner as the description;
- a comment block directly above a declaration documents it, and every further
  declaration of the same run (no blank or comment line between them: overloads, a
  getter with its setter, variants of one operation) gets the same text, except a
  destructor or ClassName (documented once in TObject) and an inline forwarder, which
  reads "Same as X()." with X the member it calls;
- the first sentence of a comment is its brief description;
- a heading line "// ---- name ----" inside a class opens a named member group that
  lasts until the next heading or the end of the access section; a heading directly
  above declarations also documents them;
- an inline accessor without a comment is described from its code: a forwarder, or
  the reader or writer of a property or event handler;
- a class named at the start of the banner ("TVector: ...") takes the banner's first
  paragraph when it has no comment of its own; a documented class or struct whose
  members have no comments describes them (and a declaration right after its closing
  brace) with its first sentence;
- a comment at the end of a declaration line documents that declaration, a comment
  above a run of macros each macro;
- comment text is escaped for Doxygen, and lines indented beyond the surrounding text
  (tables, formulas, file layouts) are kept as they are written (<pre>).

Usage (Doxygen's INPUT_FILTER): filter.py <header>; the result goes to standard output.
filter.py --inputs <source root> <file> writes the list of public headers (those the
umbrella header nuv/nuvcalqpack.h reaches) as Doxygen INPUT lines.
"""

import os
import re
import sys

COMMENT = re.compile(r"^(\s*)//(?!/)(.*)$")
HEADING = re.compile(r"^-{2,}\s*(.*?)\s*-{2,}$")
ACCESS = re.compile(r"^\s*(public|private|protected)\s*:")
LIST_ITEM = re.compile(r"^(\d+\.|[-*+])\s+")
COMPOUND = re.compile(r"^(template\s*<.*>\s*)?(class|struct|union|enum|namespace)\b")
ESCAPES = {c: "\\" + c for c in "\\@<>&$#%"}


def escape(text):
    text = "".join(ESCAPES.get(c, c) for c in text)
    # A line ending in ".." would read as Doxygen's end-of-list marker.
    return text[:-2] + "\\.\\." if text.endswith("..") else text


def code_and_comment(line):
    """Splits a line of code at a // comment outside string and character literals."""
    quote = None
    i = 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif line.startswith("//", i):
            return line[:i], line[i + 2:]
        i += 1
    return line, None


def doc_lines(texts):
    """The Doxygen text of one comment block (the lines after the //)."""
    indents = [len(t) - len(t.lstrip()) for t in texts if t.strip()]
    base = min(indents) if indents else 0
    out = []
    pre = []  # lines kept as written
    item = None  # column where the text of the current list item starts

    def flush():
        if pre:
            cut = min(len(p) - len(p.lstrip()) for p in pre)
            margin = " " * (item if item is not None else 0)
            out.append(margin + "<pre>" + escape(pre[0][cut:]))
            out.extend(escape(p[cut:]) for p in pre[1:])
            out.append(margin + "</pre>")
            pre.clear()

    for text in texts:
        body = text[base:].rstrip()
        stripped = body.lstrip()
        indent = len(body) - len(stripped)
        if not stripped:
            flush()
            item = None
            out.append("")
            continue
        m = LIST_ITEM.match(stripped) if not pre or indent <= (item or 0) else None
        if m:
            flush()
            item = indent + len(m.group(0))
            out.append(escape(body))
        elif indent == 0 or (item is not None and indent == item):
            flush()
            if indent == 0:
                item = None
            out.append(escape(body))
        else:
            pre.append(body)
    flush()
    return with_brief(out)


def with_brief(out):
    """Marks the first sentence of the first paragraph as the brief description (a
    block of /// lines would otherwise give its first line only)."""
    end = 0
    while end < len(out) and out[end] and not out[end].lstrip().startswith("<pre>") \
            and not (end and LIST_ITEM.match(out[end].lstrip())):
        end += 1
    if not end or LIST_ITEM.match(out[0].lstrip()):
        return out
    text = " ".join(line.strip() for line in out[:end])
    m = re.search(r"(?<![.\\])[.!?](?=\s|$)", text)
    if not m or m.end() == len(text):
        return ["\\brief " + text] + out[end:] if end < len(out) else ["\\brief " + text]
    return ["\\brief " + text[:m.end()], "", text[m.end():].strip()] + out[end:]


def declared_name(code):
    """The name a declaration declares: the identifier before its first parenthesis
    (functions), else the last identifier before =, ; or { (variables, aliases)."""
    code = code_and_comment(code)[0]
    m = re.search(r"(~?[A-Za-z_]\w*|operator\s*\S+?)\s*\(", code)
    if m and not re.match(r"\s*(using|typedef)\b", code):
        return m.group(1)
    m = re.match(r"\s*using\s+(\w+)", code)
    if m:
        return m.group(1)
    m = re.search(r"(\w+)\s*(\[[^]]*\]\s*)?(=|;|\{)", code)
    return m.group(1) if m else ""


def accessor_doc(code, setters, hidden):
    """A comment for an inline accessor that has none: a forwarder to another public
    member, or the reader or writer of a property or event handler (directly or through
    a private member). None for anything else."""
    code = code_and_comment(code)[0].strip()
    m = re.match(r"(?:.*[\s&*])?(\w+)\s*\([^()]*\)\s*(?:const\s*)?(?:noexcept\s*)?\{(.*)\}\s*;?$", code)
    if not m:
        return None
    name, body = m.group(1), m.group(2).strip()
    target = re.match(r"(?:return\s+)?(?:static_cast<[^>]*>\()?(\w+)\s*\(", body)
    target = target.group(1) if target and target.group(1) not in ("std", name) else None
    if target and target not in hidden:
        return "Same as %s()." % target
    prop = name[3:] if name.startswith("Set") else name
    event = prop.startswith("On")
    if name.startswith("Set") and (target or re.match(r"F\w+\s*=", body)):
        if event:
            return "Assigns the %s handler; an empty one removes it." % prop
        return "Writes the property %s; %s() reads it." % (prop, prop)
    if target or re.match(r"return\s+F\w+\s*;$", body):
        if event:
            return "The %s handler (empty when none is assigned)%s." % (
                prop, "; Set%s() assigns it" % prop if "Set" + prop in setters else "")
        return "Reads the property %s%s." % (prop, "; Set%s() writes it" % prop if "Set" + prop in setters else "")
    return None


def private_names(lines):
    """The names of the functions declared in private sections."""
    names = set()
    private = False
    for line in lines:
        if ACCESS.match(line):
            private = line.strip().startswith("private")
        elif re.match(r"\s*(class|struct)\b.*\{\s*$", line) or line.startswith("};"):
            private = line.lstrip().startswith("class")  # a class begins private
        elif private:
            names.update(re.findall(r"(\w+)\s*\(", code_and_comment(line)[0])[:1])
    return names


class Filter:
    def __init__(self, path, lines):
        self.path = path
        self.lines = lines
        self.out = []
        m = re.search(r"(?:^|/)nuv/(?:([a-z0-9]+)/)?([^/]+)\.h$", path)
        self.module = m.group(1) if m else None
        umbrella = re.match(r"Nuv_([a-z0-9]+)$", m.group(2)) if m else None
        self.umbrella = umbrella.group(1) if umbrella else None
        self.grouped = False
        self.sections = []  # indents of the open member groups
        self.setters = set(re.findall(r"\b(Set\w+)\s*\(", "\n".join(lines)))
        self.hidden = private_names(lines)
        self.covered = {}  # line index -> the text of a compound that covers it
        # The banner may begin with "Name: what it is"; a class Name without a comment of
        # its own is then described by that first paragraph.
        self.subject = None
        self.subject_doc = []

    def emit_doc(self, indent, texts):
        for line in doc_lines(texts):
            self.out.append(indent + "/// " + line if line else indent + "///")

    def close_sections(self, indent):
        """Closes the member groups of headings indented more than indent."""
        while self.sections and self.sections[-1] > indent:
            self.out.append(" " * self.sections.pop() + "//@}")

    def banner(self, texts):
        """The file banner; texts[0] is "File: ..."."""
        rest = texts[1:]
        m = re.match(r"\s*(\w+): (.*)$", rest[0]) if rest else None
        if m:
            self.subject = m.group(1)
            paragraph = [" " + m.group(2)[0].upper() + m.group(2)[1:]]
            for t in rest[1:]:
                if not t.strip():
                    break
                paragraph.append(t)
            self.subject_doc = paragraph
        self.out.append("/// \\file")
        if self.umbrella:
            self.out.append("/// \\defgroup %s Nuv_%s" % (self.umbrella, self.umbrella))
            self.emit_doc("", rest)
            self.out.append("///")
            self.out.append("/// Header: \\ref %s." % self.path_name())
        else:
            self.emit_doc("", rest)

    def path_name(self):
        return self.path[self.path.rfind("nuv/"):]

    def statements(self, start):
        """Splits the run of code lines from start into statements: a list of
        (first line, last line, is compound); stops at a blank, comment, preprocessor
        or access line, or a line indented less than the first."""
        result = []
        indent = len(self.lines[start]) - len(self.lines[start].lstrip())
        i = start
        while i < len(self.lines):
            line = self.lines[i]
            if (not line.strip() or COMMENT.match(line) or line.lstrip().startswith("#")
                    or ACCESS.match(line) or len(line) - len(line.lstrip()) < indent):
                break
            first = i
            depth = 0
            while True:
                code = code_and_comment(self.lines[i])[0]
                depth += code.count("(") - code.count(")") + code.count("{") - code.count("}")
                stripped = code.rstrip()
                if depth <= 0 and (stripped.endswith(";") or stripped.endswith("}")):
                    result.append((first, i, False))
                    break
                if depth > 0 and stripped.endswith("{") and COMPOUND.match(" ".join(self.lines[first:i + 1]).strip()):
                    result.append((first, i, True))
                    return result
                i += 1
                if i >= len(self.lines):
                    return result
            i += 1
        return result

    def cover_compound(self, start, texts):
        """A documented class or struct whose members have no comments at all (a small
        value type or table) describes them with its first sentence, and so it does a
        declaration directly after its closing brace (its instance, for example)."""
        depth = 0
        end = None
        for k in range(start, len(self.lines)):
            code = code_and_comment(self.lines[k])[0]
            depth += code.count("{") - code.count("}")
            if depth <= 0 and "{" in "".join(self.lines[start:k + 1]):
                end = k
                break
        if end is None or re.match(r"\s*enum\b", self.lines[start]):
            return
        text = " ".join(t.strip() for t in texts)
        brief = re.match(r"(.*?[.:;])(\s|$)", text)
        brief = [brief.group(1).rstrip(":;") + "." if brief else text]
        if not any(COMMENT.match(self.lines[k]) for k in range(start + 1, end)):
            for k in range(start + 1, end):
                self.covered[k] = brief
        after = end + 1
        if after < len(self.lines) and self.lines[after].strip() and not COMMENT.match(self.lines[after]):
            self.covered[after] = brief

    def undocumented(self, i):
        """A code line with no comment block above it."""
        line = self.lines[i]
        indent = line[:len(line) - len(line.lstrip())]
        doc = accessor_doc(line, self.setters, self.hidden)
        m = re.match(r"\s*(?:class|struct)\s+(?:NUV_API\s+)?(\w+)\b", line)
        if doc:
            self.out.append(indent + "/// " + escape(doc))
        elif (i in self.covered and line.strip() and not ACCESS.match(line) and not line.strip().startswith("}")
              and self.out and self.out[-1].rstrip().endswith((";", "{", "}", ":", "*/"))):
            self.emit_doc(indent, self.covered[i])
        elif m and m.group(1) == self.subject and not line.rstrip().endswith(";"):
            self.emit_doc(indent, self.subject_doc)
        self.code_line(line)

    def code_line(self, line):
        code, comment = code_and_comment(line)
        stripped = code.strip()
        if (comment is not None and stripped and not stripped.startswith(("#", "}"))
                and (stripped.endswith((";", ",")) or "{" in stripped)):
            self.out.append(code + "///< " + escape(comment.strip()))
        else:
            self.out.append(line)

    def run(self):
        lines = self.lines
        i = 0
        while i < len(lines):
            line = lines[i]
            m = COMMENT.match(line)
            if not m:
                stripped = line.strip()
                indent = len(line) - len(line.lstrip())
                if stripped and not stripped.startswith("#"):
                    self.close_sections(indent)
                if self.module and not self.grouped and stripped.startswith("namespace nuv"):
                    self.out.append(line)
                    self.out.append("/** \\addtogroup %s */" % self.module)
                    self.out.append("/** @{ */")
                    self.grouped = True
                elif self.grouped and stripped.startswith("}") and "namespace nuv" in line:
                    self.close_sections(-1)
                    self.out.append("/** @} */")
                    self.out.append(line)
                    self.grouped = False
                else:
                    self.undocumented(i)
                i += 1
                continue
            # A comment block.
            indent = m.group(1)
            texts = []
            while i < len(lines):
                m = COMMENT.match(lines[i])
                if not m or m.group(1) != indent:
                    break
                texts.append(m.group(2))
                i += 1
            first = texts[0].strip()
            if first.startswith("File:") and not self.out:
                self.banner(texts)
                continue
            heading = HEADING.match(first)
            if heading:
                texts = texts[1:]
                if indent:
                    self.close_sections(len(indent) - 1)
                    self.out.append(indent + "/// \\name " + escape(heading.group(1)))
                    self.out.append(indent + "//@{")
                    self.sections.append(len(indent))
            documents = (i < len(lines) and lines[i].strip() and not COMMENT.match(lines[i])
                         and not lines[i].lstrip().startswith("#"))
            if texts and i < len(lines) and lines[i].startswith("#define"):
                # A comment above a run of macros documents each of them.
                while i < len(lines) and lines[i].startswith("#define"):
                    self.emit_doc(indent, texts)
                    self.out.append(lines[i])
                    i += 1
                continue
            if not documents:
                self.out.extend(indent + "//" + t for t in texts)
                continue
            if not texts and heading:
                # A heading directly above declarations describes them.
                texts = [heading.group(1)[0].upper() + heading.group(1)[1:] + "."]
            elif not texts:
                continue
            run = self.statements(i)
            if not run:
                self.emit_doc(indent, texts)
            for n, (a, b, compound) in enumerate(run):
                code = " ".join(lines[a:b + 1])
                name = declared_name(code)
                accessor = accessor_doc(code, self.setters, self.hidden)
                if n == 0 and not (heading and accessor):
                    self.emit_doc(indent, texts)
                elif name.startswith("~") or name == "ClassName":
                    pass  # documented once in TObject
                elif accessor and (heading or accessor.startswith("Same as")):
                    self.out.append(indent + "/// " + escape(accessor))
                else:
                    self.emit_doc(indent, texts)
                for k in range(a, b + 1):
                    self.code_line(lines[k])
                i = b + 1
                if compound:
                    self.cover_compound(a, texts)
                    break
        self.close_sections(-1)
        return self.out


def public_headers(root):
    """The headers reachable from the umbrella header nuv/nuvcalqpack.h, each after the
    headers it includes (so the modules come in their layer order); the others are the
    library's own and stay out of the reference."""
    seen = set()
    ordered = []

    def visit(header):
        if header in seen:
            return
        seen.add(header)
        with open(os.path.join(root, header), encoding="utf-8", errors="surrogateescape") as f:
            for included in re.findall(r'^#include "(nuv/[^"]+\.h)"', f.read(), re.M):
                visit(included)
        ordered.append(header)

    visit("nuv/nuvcalqpack.h")
    return ordered


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--inputs":
        # filter.py --inputs <source root> <file>: writes the INPUT lines of the public
        # headers for Doxygen's @INCLUDE.
        root, target = sys.argv[2], sys.argv[3]
        text = "".join("INPUT += \"%s\"\n" % os.path.join(root, h) for h in public_headers(root))
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)
        return
    path = sys.argv[1]
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    out = Filter(path, lines).run()
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
