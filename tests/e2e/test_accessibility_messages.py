#!/usr/bin/python3
"""Every call a client of the accessibility bus can make to the real tembrel, sent as no
well-behaved client would: without its arguments, with too few, with one of the wrong
type, with extra ones, or at extreme values (offsets and indexes of -2^31 and 2^31 - 1,
coordinate and boundary types that do not exist, long strings). The methods are those the
program's own answers to Introspect declare for each of its objects (the application, the
window, its buttons and its boxes), so that a method Qt adds is covered too; with them go
the calls that reach a method by another way (a property of that name, a setter called
directly) and those of interfaces an object does not offer (EditableText, which no box
offers by design).

A call whose arguments do not match its method is refused with InvalidArgs; after every
call the program still runs and answers a well-formed one (GetText of a box), no text or
name it shows has changed, and at the end Esc ends it with status 0. The calls go many to
one start of the program; a call after which it does not answer as before is named, the
program started again, and the rest sent but for the further calls of that method. A box
is also read item by item (character, word, whole), the answers checked against literals.

    test_accessibility_messages.py     TEMBREL=BINARY, E2E_OUT=FOLDER for the logs
"""
import collections
import os
import sys
import unittest
import xml.etree.ElementTree as ElementTree

from desktop import Desktop, DesktopError, NoVerdict, poll, run_tests

BINARY = os.environ.get("TEMBREL", "")
OUT = os.environ.get("E2E_OUT", "e2e-out")

INT_MIN, INT_MAX = -2 ** 31, 2 ** 31 - 1
ROOT = "/org/a11y/atspi/accessible/root"
ACCESSIBLE = "org.a11y.atspi.Accessible"
TEXT = "org.a11y.atspi.Text"
PROPERTIES = "org.freedesktop.DBus.Properties"
INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs"

# The box read after every call: its text is a result, which no call may change.
READ_BOX = "Long Integer, run 1, Elapsed"

# Long enough that a program that answered the well-formed call only after the hold of a
# range of 2^31 offsets (minutes) is seen to have stopped answering; a quarter of one CPU
# answers it in milliseconds. Unanswered while the program waited for a CPU half of that
# time or more: no verdict.
ANSWER_SECONDS = 30

# Methods every object of its kind declares today, as a check that the list read from the
# program is the one it serves.
KNOWN = {
    "application": {"org.a11y.atspi.Application.GetLocale", f"{ACCESSIBLE}.GetChildAtIndex", f"{PROPERTIES}.Get"},
    "dialog": {"org.a11y.atspi.Component.GetExtents", "org.a11y.atspi.Action.DoAction", f"{ACCESSIBLE}.GetRole"},
    "push button": {"org.a11y.atspi.Component.Contains", "org.a11y.atspi.Action.GetName",
                    f"{ACCESSIBLE}.GetChildAtIndex"},
    "text": {f"{TEXT}.GetCharacterExtents", f"{TEXT}.GetRangeExtents", f"{TEXT}.GetText", f"{TEXT}.SetSelection",
             "org.a11y.atspi.Component.GetExtents", f"{PROPERTIES}.Set"},
}

# AT-SPI's EditableText (at-spi2-core's xml/EditableText.xml), which no object of the program
# offers: its methods and their arguments.
EDITABLE_TEXT = ("org.a11y.atspi.EditableText", {"SetTextContents": "s", "InsertText": "isi", "CopyText": "ii",
                                                 "CutText": "ii", "DeleteText": "ii", "PasteText": "i"})

# An expectation of a call's answer: the error InvalidArgs; any error; anything but
# InvalidArgs (a well-formed call); anything, no answer too.
REFUSED, FAILED, NOT_REFUSED, ANY = "InvalidArgs", "an error", "no InvalidArgs", "anything"


# The interface that libdbus answers itself, for any object and with any arguments, before
# the program sees the call.
PEER = "org.freedesktop.DBus.Peer"

# Pressed, a button starts a run or ends the program: DoAction is sent no action that the
# object has (-1 and beyond its actions, of every type).
PRESSES = ("org.a11y.atspi.Action", "DoAction")


def argument_types(GLib):
    """For each argument type of AT-SPI's methods: a value that does no harm in any of them
    (an index or offset of -1: no child, no action, the end of the text), other values at
    the text's start and at the extremes (for an unsigned: each coordinate and boundary
    type and past them), and values of other types in its place. Each of those the bridge
    would read as -1, 0 or nothing, so that no call of the wrong type could press a button
    were it let through."""
    return {
        "i": (-1, [INT_MIN, -2, 0, 1, INT_MAX], [("u", 2 ** 32 - 1), ("x", -1), ("s", "-1")]),
        "u": (0, [*range(1, 8), 2 ** 31, 2 ** 32 - 1], [("i", -1), ("t", 2 ** 40), ("s", "0")]),
        "s": ("", ["x" * 100000, "\u202e\U0001F600\x01"], [("i", -1), ("o", "/"), ("as", ["x"])]),
        "b": (False, [True], [("u", 1), ("s", "true")]),
        "v": (GLib.Variant("i", -1), [GLib.Variant("s", "x" * 100000), GLib.Variant("ai", [INT_MIN, INT_MAX]),
                                      GLib.Variant("v", GLib.Variant("b", True))], [("s", "x"), ("i", -1)]),
    }


Row = collections.namedtuple("Row", "target interface member types values expect what")

# A box read item by item, as a screen reader reads it: character, word (with the spaces
# after it) or whole, before, at and after an offset; AT-SPI's boundary types by number.
CHAR, WORD_START, SENTENCE_START, LINE_START = 0, 1, 3, 5
# The box "Elapsed:" of a test not run: method, offset, boundary type, (item, start, end).
ITEMS_OF_ELAPSED = [
    ("GetTextAtOffset", 0, CHAR, ("E", 0, 1)),
    ("GetTextAtOffset", 7, CHAR, (":", 7, 8)),
    ("GetTextAtOffset", -1, CHAR, ("", 8, 8)),
    ("GetTextBeforeOffset", 0, CHAR, ("", 0, 0)),
    ("GetTextBeforeOffset", -1, CHAR, (":", 7, 8)),
    ("GetTextAfterOffset", 0, CHAR, ("l", 1, 2)),
    ("GetTextAfterOffset", 7, CHAR, ("", 8, 8)),
    ("GetTextAtOffset", 3, WORD_START, ("Elapsed:", 0, 8)),
    ("GetTextAtOffset", 8, WORD_START, ("", 8, 8)),
    ("GetTextBeforeOffset", -1, WORD_START, ("Elapsed:", 0, 8)),
    ("GetTextAfterOffset", 0, WORD_START, ("", 8, 8)),
    ("GetTextAtOffset", 4, SENTENCE_START, ("Elapsed:", 0, 8)),
    ("GetTextAtOffset", -1, SENTENCE_START, ("", 8, 8)),
    ("GetTextAtOffset", 4, LINE_START, ("Elapsed:", 0, 8)),
    ("GetTextAtOffset", 9, CHAR, ("", -1, -1)),
    ("GetTextAtOffset", INT_MIN, WORD_START, ("", -1, -1)),
]
UNRUN_BOX = "Short Integer, run 1, Elapsed"


def shown(value):
    text = repr(value.unpack() if hasattr(value, "unpack") else value)
    return text if len(text) <= 40 else f"{text[:20]}...({len(text)} characters)"


def row_name(row):
    arguments = ", ".join(f"{t} {shown(v)}" for t, v in zip(row.types, row.values))
    role, name = row.target
    return f"{role} {name!r}: {row.interface}.{row.member}({arguments}), {row.what}"


class DeclaredObject:
    """One accessible object as the program declares it: for each interface, the
    in-signature of each method (split into its arguments' types) and its properties with
    their access."""

    def __init__(self, introspection, split):
        self.methods = {}
        self.properties = {}
        for interface in ElementTree.fromstring(introspection).findall("interface"):
            name = interface.get("name")
            self.methods[name] = {method.get("name"): split("".join(arg.get("type") for arg in method.findall("arg")
                                                                    if arg.get("direction", "in") == "in"))
                                  for method in interface.findall("method")}
            self.properties[name] = {p.get("name"): p.get("access") for p in interface.findall("property")}


def rows_of_method(target, interface, member, types, kinds, expect_malformed):
    """The calls of one method: as declared, then malformed (EXPECT_MALFORMED), then at
    extreme values (anything, short of ending the program)."""
    missing = [t for t in types if t not in kinds]
    if missing:
        raise AssertionError(f"no values for argument type {missing[0]!r} of {interface}.{member}: "
                             "add it to argument_types()")
    base = [kinds[t][0] for t in types]
    rows = [Row(target, interface, member, types, base,
                NOT_REFUSED if expect_malformed == REFUSED else expect_malformed, "as declared")]
    if types:
        rows.append(Row(target, interface, member, [], [], expect_malformed, "no arguments"))
    if len(types) >= 2:
        rows.append(Row(target, interface, member, types[:-1], base[:-1], expect_malformed, "too few"))
    for at, t in enumerate(types):
        for other, value in kinds[t][2]:
            rows.append(Row(target, interface, member, [*types[:at], other, *types[at + 1:]],
                            [*base[:at], value, *base[at + 1:]], expect_malformed, f"argument {at + 1} a {other}"))
    rows.append(Row(target, interface, member, [*types, "i"], [*base, -1], expect_malformed, "an extra integer"))
    rows.append(Row(target, interface, member, [*types, "s"], [*base, ""], expect_malformed, "an extra string"))
    extreme = NOT_REFUSED if expect_malformed == REFUSED else expect_malformed
    for at, t in enumerate(types):
        for value in kinds[t][1]:
            rows.append(Row(target, interface, member, types, [*base[:at], value, *base[at + 1:]], extreme,
                            f"argument {at + 1} at {shown(value)}"))
    if len(types) >= 2:
        for which, end in (("lowest", 0), ("highest", -1)):
            rows.append(Row(target, interface, member, types, [kinds[t][1][end] for t in types], extreme,
                            f"every argument at its {which}"))
    if (interface, member) == PRESSES:
        rows = [row for row in rows if not (row.types[:1] == ["i"] and row.values[0] >= 0)]
    return rows


def rows_of_object(target, declared, elsewhere, kinds):
    """Every call of the table for the object TARGET, which declares DECLARED; ELSEWHERE:
    the AT-SPI interfaces that other objects declare, {interface: {method: types}}."""
    rows = []
    for interface, methods in declared.methods.items():
        for member, types in methods.items():
            rows += rows_of_method(target, interface, member, types, kinds, ANY if interface == PEER else REFUSED)
            rows.append(Row(target, None, member, types, [kinds[t][0] for t in types], ANY, "without its interface"))
    for interface, properties in declared.properties.items():
        variant = kinds["v"]
        for name in properties:
            rows.append(Row(target, PROPERTIES, "Get", ["s", "s"], [interface, name], ANY, "a declared property"))
            for value in [variant[0], *variant[1]]:
                rows.append(Row(target, PROPERTIES, "Set", ["s", "s", "v"], [interface, name, value], ANY,
                                "a declared property written"))
            rows.append(Row(target, interface, f"Get{name}", [], [], ANY, "a property's getter called directly"))
            for types, values in (([], []), (["v"], [variant[0]]), (["s", "s", "v"], [interface, name, variant[0]])):
                rows.append(Row(target, interface, f"Set{name}", types, values, ANY,
                                "a property's setter called directly"))
        # The names of methods taken as the names of properties.
        for member in declared.methods.get(interface, {}):
            if member[:3] in ("Get", "Set") and member[3:] not in properties:
                rows.append(Row(target, PROPERTIES, "Get", ["s", "s"], [interface, member[3:]], ANY,
                                "a method's name as a property"))
                rows.append(Row(target, PROPERTIES, "Set", ["s", "s", "v"], [interface, member[3:], variant[0]], ANY,
                                "a method's name as a property written"))
        rows.append(Row(target, PROPERTIES, "GetAll", ["s"], [interface], ANY, "every property of a declared interface"))
    not_offered = {interface: methods for interface, methods in elsewhere.items() if interface not in declared.methods}
    not_offered[EDITABLE_TEXT[0]] = {member: list(signature) for member, signature in EDITABLE_TEXT[1].items()}
    for interface, methods in not_offered.items():
        for member, types in methods.items():
            rows += rows_of_method(target, interface, member, types, kinds, FAILED)
    rows.append(Row(target, EDITABLE_TEXT[0], "SetTextContents", ["s"], ["HACKED"], FAILED, "a write"))
    rows.append(Row(target, EDITABLE_TEXT[0], "InsertText", ["i", "s", "i"], [0, "HACKED", 6], FAILED, "a write"))
    return rows


class Client:
    """This process's raw connection to the accessibility bus, and the program's objects on
    it by (role, name)."""

    def __init__(self, desktop, pid):
        from gi.repository import Gio, GLib
        self.Gio, self.GLib = Gio, GLib
        address = desktop.run("dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                              "/org/a11y/bus", "org.a11y.Bus.GetAddress", check=True).strip()
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.name = poll(10, lambda: self.name_of(pid))
        if not self.name:
            raise DesktopError(f"process {pid} has no connection to the accessibility bus")

    def close(self):
        self.bus.close_sync(None)

    def daemon(self, member, signature, *arguments):
        return self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", member,
                                  self.GLib.Variant(signature, arguments) if arguments else None, None,
                                  self.Gio.DBusCallFlags.NONE, ANSWER_SECONDS * 1000, None).unpack()

    def name_of(self, pid):
        for name in self.daemon("ListNames", "")[0]:
            if name.startswith(":"):
                try:
                    if self.daemon("GetConnectionUnixProcessID", "(s)", name)[0] == pid:
                        return name
                except self.GLib.Error:
                    pass  # a connection that has gone since
        return None

    def call(self, path, interface, member, signature="", *arguments):
        """The program's answer, unpacked; raises GLib.Error for an error."""
        return self.bus.call_sync(self.name, path, interface, member, self.GLib.Variant(f"({signature})", arguments),
                                  None, self.Gio.DBusCallFlags.NONE, ANSWER_SECONDS * 1000, None).unpack()

    def objects(self):
        """{(role, name): path} of every object under the application, and the application."""
        found = {}

        def walk(path):
            role = self.call(path, ACCESSIBLE, "GetRoleName")[0]
            name = self.call(path, PROPERTIES, "Get", "ss", ACCESSIBLE, "Name")[0]
            found[(role, name)] = path
            for _, child in self.call(path, ACCESSIBLE, "GetChildren")[0]:
                walk(child)
        walk(ROOT)
        return found

    def shows(self, objects):
        """{(role, name): (its name, its text or None)} of OBJECTS as they are now: what no
        call may change."""
        shown_now = {}
        for target, path in objects.items():
            interfaces = self.call(path, ACCESSIBLE, "GetInterfaces")[0]
            shown_now[target] = (self.call(path, PROPERTIES, "Get", "ss", ACCESSIBLE, "Name")[0],
                                 self.call(path, TEXT, "GetText", "ii", 0, -1)[0] if TEXT in interfaces else None)
        return shown_now

    def send(self, path, row, answers):
        """Sends ROW without waiting; its answer (the reply, or the GLib.Error) is appended
        to ANSWERS once this process's main loop takes it in. Returns what cancels it."""
        Gio = self.Gio
        cancellable = Gio.Cancellable()

        def answered(bus, result, _):
            try:
                reply = bus.send_message_with_reply_finish(result)
                reply.to_gerror()
                answers.append(reply)
            except self.GLib.Error as error:
                answers.append(error)
        message = Gio.DBusMessage.new_method_call(self.name, path, row.interface, row.member)
        message.set_body(self.GLib.Variant(f"({''.join(row.types)})", tuple(row.values)))
        self.bus.send_message_with_reply(message, Gio.DBusSendMessageFlags.NONE, ANSWER_SECONDS * 1000, cancellable,
                                         answered, None)
        return cancellable

    def take_in(self):
        context = self.GLib.MainContext.default()
        while context.iteration(False):
            pass

    def error_name(self, answer):
        if not isinstance(answer, self.GLib.Error):
            return None
        return self.Gio.DBusError.get_remote_error(answer) or answer.message


class ProgramUnderCalls:
    """The program on the desktop after one Long Integer run, with this process's client of
    it: its objects and what they show."""

    def __init__(self, desktop, number):
        self.desktop = desktop
        self.program = desktop.start_program([BINARY], f"start-{number}")
        self.client = None
        try:
            self.client = Client(desktop, self.program.pid)
            desktop.key("alt+l")
            self.objects = poll(10, self.figure_shown)
            if not self.objects:
                raise DesktopError(f"no figure in {READ_BOX!r} after Alt+L")
            self.read_box = self.objects[("text", READ_BOX)]
            self.before = self.client.shows(self.objects)
        except BaseException:
            self.close()
            raise

    def figure_shown(self):
        objects = self.client.objects()
        path = objects.get(("text", READ_BOX))
        return objects if path and self.client.call(path, TEXT, "GetText", "ii", 0, -1)[0].endswith(" seconds") else None

    def close(self):
        if self.client:
            self.client.close()
        self.program.close()

    def answers_well_formed(self):
        """None where the program answers GetText of the read box with its text as before,
        else what went wrong."""
        before = self.program.schedule()
        try:
            text = self.client.call(self.read_box, TEXT, "GetText", "ii", 0, -1)[0]
        except self.client.GLib.Error as error:
            status = self.program.wait_exit(5)
            if status is not None:
                return f"the program ended with status {status}"
            if not error.matches(self.client.Gio.io_error_quark(), self.client.Gio.IOErrorEnum.TIMED_OUT):
                return f"the well-formed GetText failed: {error.message}"
            after = self.program.schedule()
            ran, waited = (after[0] - before[0], after[1] - before[1]) if before and after else (0, 0)
            if waited >= ANSWER_SECONDS / 2:
                raise NoVerdict(f"GetText unanswered while the program waited {waited:.1f} s of {ANSWER_SECONDS} s "
                                "for a CPU")
            return (f"the program stopped answering (no answer to GetText within {ANSWER_SECONDS} s, "
                    f"{ran:.1f} s of CPU time taken)")
        if text != self.before[("text", READ_BOX)][1]:
            return f"the box's text changed from {self.before[('text', READ_BOX)][1]!r} to {text!r}"
        return None


class AccessibilityMessages(unittest.TestCase):
    def test_every_method_malformed_and_at_its_extremes(self):
        from gi.repository import GLib
        kinds = argument_types(GLib)
        with Desktop(OUT) as desktop:
            starts = 1
            under = ProgramUnderCalls(desktop, starts)
            try:
                rows = self.table(under, kinds)
                ended, wrong, skipped = [], [], collections.Counter()
                faulty = set()
                for row in rows:
                    if (row.interface, row.member) in faulty:
                        skipped[(row.interface, row.member)] += 1
                        continue
                    path = under.objects[row.target]
                    answers = []
                    cancel = under.client.send(path, row, answers)
                    trouble = under.answers_well_formed()
                    under.client.take_in()  # the row's answer came before the well-formed one's
                    if not answers:
                        cancel.cancel()
                    if trouble:
                        ended.append(f"{row_name(row)}: {trouble}")
                        faulty.add((row.interface, row.member))
                        under.close()
                        starts += 1
                        under = ProgramUnderCalls(desktop, starts)
                        continue
                    verdict = self.judged(row, answers[0] if answers else None, under.client)
                    if verdict:
                        wrong.append(f"{row_name(row)}: {verdict}")
                changed = {target: (now, under.before[target])
                           for target, now in under.client.shows(under.objects).items()
                           if now != under.before[target]}
                desktop.key("Escape")
                status = under.program.wait_exit(10)
            finally:
                under.close()
        report = []
        if ended:
            report.append(f"{len(ended)} calls after which the program did not answer a well-formed call as before "
                          f"({sum(skipped.values())} further calls of their methods not sent):\n  " + "\n  ".join(ended))
        if wrong:
            report.append(f"{len(wrong)} calls answered as they must not:\n  " + "\n  ".join(wrong[:60])
                          + (f"\n  ... and {len(wrong) - 60} more" if len(wrong) > 60 else ""))
        if changed:
            report.append("names and texts changed by the calls, (name, text) before and after: " + "; ".join(
                f"{target}: {before!r} became {after!r}" for target, (after, before) in changed.items()))
        if status != 0:
            report.append(f"Esc at the end: exit status {status} (None: still running)")
        if report:
            self.fail(f"of {len(rows)} calls:\n" + "\n".join(report))

    def test_a_box_read_item_by_item(self):
        with Desktop(OUT) as desktop:
            under = ProgramUnderCalls(desktop, "items")
            try:
                client = under.client
                # A figure: its number, then its unit.
                figure = under.before[("text", READ_BOX)][1]
                number = figure[:-len(" seconds")]
                rows = [(UNRUN_BOX, *row) for row in ITEMS_OF_ELAPSED] + [
                    (READ_BOX, "GetTextAtOffset", 0, WORD_START, (number + " ", 0, len(number) + 1)),
                    (READ_BOX, "GetTextAfterOffset", 0, WORD_START, ("seconds", len(number) + 1, len(figure))),
                    (READ_BOX, "GetTextBeforeOffset", -1, WORD_START, ("seconds", len(number) + 1, len(figure)))]
                read = []
                for name, member, offset, boundary, _ in rows:
                    try:
                        read.append(client.call(under.objects[("text", name)], TEXT, member, "iu", offset, boundary))
                    except client.GLib.Error as error:
                        self.fail(f"{name!r}: {member}({offset}, {boundary}) not answered: {error.message}")
                desktop.key("Escape")
                status = under.program.wait_exit(10)
            finally:
                under.close()
        self.assertEqual(under.before[("text", UNRUN_BOX)][1], "Elapsed:", "the box of a test not run")
        for (name, member, offset, boundary, expected), answer in zip(rows, read):
            with self.subTest(box=name, call=f"{member}({offset}, {boundary})"):
                self.assertEqual(answer, expected)
        self.assertEqual(status, 0, "exit status on Esc (None: still running)")

    def table(self, under, kinds):
        """The rows for every object of the program, from its own introspection; checked
        against the known methods."""
        client = under.client

        def split(signature):
            return list(client.GLib.Variant.split_signature(f"({signature})"))
        declared = {target: DeclaredObject(client.call(path, "org.freedesktop.DBus.Introspectable", "Introspect")[0],
                                           split)
                    for target, path in under.objects.items()}
        self.assertLessEqual(set(KNOWN), {role for role, _ in declared}, "the roles of the objects found")
        elsewhere = {}
        for target, methods_of in declared.items():
            found = {f"{interface}.{member}" for interface, methods in methods_of.methods.items() for member in methods}
            self.assertLessEqual(KNOWN.get(target[0], set()), found, f"the methods {target} declares")
            for interface, methods in methods_of.methods.items():
                if interface.startswith("org.a11y.atspi."):
                    elsewhere.setdefault(interface, {}).update(methods)
        rows = []
        for target, methods_of in declared.items():
            rows += rows_of_object(target, methods_of, elsewhere, kinds)
        print(f"# {len(rows)} calls to {len(declared)} objects", file=sys.stderr)
        return rows

    @staticmethod
    def judged(row, answer, client):
        """What is wrong with ANSWER to ROW, or None."""
        error = client.error_name(answer) if answer is not None else None
        if row.expect == REFUSED and error != INVALID_ARGS:
            return f"answered {error or 'with a reply' if answer is not None else 'nothing'}, not {INVALID_ARGS}"
        if row.expect == FAILED and error is None:
            return "answered with a reply, not an error" if answer is not None else "no answer, not an error"
        if row.expect == NOT_REFUSED and error == INVALID_ARGS:
            return f"refused a well-formed call: {answer.message}"
        return None


if __name__ == "__main__":
    sys.exit(run_tests(sys.argv))
