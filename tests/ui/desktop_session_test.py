#!/usr/bin/python3
"""The real converter on private session and system buses, with python-dbusmock's notification
server and logind: a batch keeps the machine awake, shows its progress on the dock and, ended
behind another window, says its counts in one notification.

    desktop_session_test.py PROGRAM_DIR SCRIPTED_MOVIE [unittest arguments]
"""
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import dbus
import dbusmock

PROGRAM_DIR, SCRIPTED_MOVIE = sys.argv[1], sys.argv[2]
del sys.argv[1:3]

LOGIND = 'org.freedesktop.login1.Manager'
# Long enough that a poll of the mocks every few milliseconds sees the batch running.
WAIT = 60


class Tavrik:
    """The converter started headless from a copy of the program folder playing the scripted movie."""

    def __init__(self, steps, files, environment=None):
        self.root = tempfile.TemporaryDirectory()
        program = os.path.join(self.root.name, 'program')
        home = os.path.join(self.root.name, 'home')
        os.makedirs(program)
        os.makedirs(home)
        for name in ('tavrik', 'libpellux.so', 'mask.png'):
            shutil.copy2(os.path.join(PROGRAM_DIR, name), program)
        shutil.copy2(SCRIPTED_MOVIE, os.path.join(program, 'mp3towav.qml'))
        with open(os.path.join(program, 'steps.js'), 'w', encoding='utf-8') as script:
            script.write('var steps = %s;\n' % steps)
        env = dict(os.environ, QT_QPA_PLATFORM='offscreen', QT_MESSAGE_PATTERN='%{message}', HOME=home,
                   XDG_RUNTIME_DIR=self.root.name)
        env.pop('XDG_CONFIG_HOME', None)
        env.update(environment or {})
        self.process = subprocess.Popen([os.path.join(program, 'tavrik')] + files, env=env, text=True,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.lines = []
        self._read = queue.Queue()
        threading.Thread(target=self._reader, daemon=True).start()

    def _reader(self):
        for line in self.process.stdout:
            self._read.put(line.rstrip('\n'))
        self._read.put(None)

    def wait_for(self, wanted, while_waiting=lambda: None):
        """Reads the movie's log until the line wanted (True) or the end of the program (False),
        calling while_waiting between lines."""
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            while_waiting()
            try:
                line = self._read.get(timeout=0.005)
            except queue.Empty:
                continue
            if line is None:
                self._read.put(None)
                return False
            self.lines.append(line)
            if line == wanted:
                return True
        return False

    def finish(self):
        self.process.wait(timeout=WAIT)
        self.wait_for(object())
        return self.process.returncode

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        self.root.cleanup()


def launcher_updates(monitor_log):
    """(progress, visible) of each LauncherEntry update that dbus-monitor logged for our desktop entry."""
    with open(monitor_log, encoding='utf-8') as log:
        text = log.read()
    updates = []
    for signal_text in text.split('\nsignal ')[1:]:
        if 'member=Update' not in signal_text or '"application://ulvex-converter.desktop"' not in signal_text:
            continue
        progress = re.search(r'"progress"\s+variant\s+double ([0-9.e+-]+)', signal_text)
        visible = re.search(r'"progress-visible"\s+variant\s+boolean (true|false)', signal_text)
        updates.append((float(progress.group(1)), visible.group(1) == 'true'))
    return updates


class DesktopSessionTest(dbusmock.DBusTestCase):
    @classmethod
    def setUpClass(cls):
        cls.start_session_bus()
        cls.start_system_bus()
        cls.sources = tempfile.TemporaryDirectory()
        # Three short files for a batch that ends, one long one for a batch that is still running.
        for name, seconds in (('one', 60), ('two', 60), ('three', 60), ('long', 300)):
            subprocess.run(['sox', '-n', '-r', '44100', '-c', '2', '-b', '16',
                            os.path.join(cls.sources.name, name + '.wav'), 'synth', str(seconds), 'sine', '440'],
                           check=True)

    @classmethod
    def tearDownClass(cls):
        cls.sources.cleanup()
        super().tearDownClass()

    def setUp(self):
        for made in os.listdir(self.sources.name):
            if not made.endswith('.wav'):
                os.remove(os.path.join(self.sources.name, made))
        self.notifications, self.notifications_mock = self.spawn_server_template(
            'notification_daemon', {}, stdout=subprocess.DEVNULL)
        self.logind, self.logind_mock = self.spawn_server_template('logind', {}, stdout=subprocess.DEVNULL)
        self.monitor_log = tempfile.NamedTemporaryFile(suffix='.log')
        self.monitor = subprocess.Popen(
            ['dbus-monitor', '--address', os.environ['DBUS_SESSION_BUS_ADDRESS'],
             "type='signal',interface='com.canonical.Unity.LauncherEntry'"],
            stdout=self.monitor_log, stderr=subprocess.DEVNULL)
        self.seen_inhibitors = []
        self.tavrik = None

    def tearDown(self):
        if self.tavrik:
            self.tavrik.close()
        for process in (self.monitor, self.notifications, self.logind):
            process.terminate()
            process.wait()
        self.monitor_log.close()

    def start(self, steps, files):
        self.tavrik = Tavrik(steps, [os.path.join(self.sources.name, name) for name in files])

    def inhibitors(self):
        return [tuple(str(field) for field in entry[:4])
                for entry in self.logind_mock.ListInhibitors(dbus_interface=LOGIND)]

    def note_inhibitors(self):
        now = self.inhibitors()
        if now and now not in self.seen_inhibitors:
            self.seen_inhibitors.append(now)

    def wait_until(self, condition, what):
        deadline = time.monotonic() + WAIT
        while not condition():
            self.assertLess(time.monotonic(), deadline, what)
            time.sleep(0.02)

    def notify_calls(self):
        return [call[2] for call in self.notifications_mock.GetCalls(dbus_interface=dbusmock.MOCK_IFACE)
                if call[1] == 'Notify']

    def updates(self):
        # dbus-monitor writes each message as it comes; a moment lets the last one through.
        time.sleep(0.3)
        return launcher_updates(self.monitor_log.name)

    def expect_batch_seen(self, files):
        self.assertEqual(self.seen_inhibitors,
                         [[('sleep', 'Ulvex Converter', 'Converting %d files' % files, 'block')]])
        updates = self.updates()
        self.assertGreaterEqual(len(updates), 2, updates)
        self.assertEqual(updates[0], (0.0, True))
        shown = [progress for progress, visible in updates if visible]
        self.assertEqual(shown, sorted(shown), 'the progress only rises')
        self.assertEqual(updates[-1], (0.0, False), 'cleared at the end')
        self.assertEqual(sum(1 for _, visible in updates if not visible), 1)

    def test_a_batch_behind_another_window_ends_with_one_notification_that_brings_it_back(self):
        self.start('''[{waitFor: "_root.global_mc.newListUpdate"}, {otherWindow: true}, {command: "startconversion"},
                       {waitFor: "_root.conversionComplete"}, {pause: 1500}]''',
                   ['one.wav', 'two.wav', 'three.wav'])
        self.assertTrue(self.tavrik.wait_for('ulvex-movie other window active'), self.tavrik.lines)
        self.assertTrue(self.tavrik.wait_for('ulvex-movie set _root.conversionComplete=true', self.note_inhibitors),
                        self.tavrik.lines)
        self.wait_until(self.notify_calls, 'the notification is sent')
        calls = self.notify_calls()
        self.assertEqual(len(calls), 1, calls)
        app_name, replaces, icon, title, body, actions, hints, _ = calls[0]
        self.assertEqual((app_name, replaces, icon, title, body),
                         ('Ulvex Converter', 0, 'ulvex-converter', 'Conversion finished', '3 files written'))
        self.assertEqual(list(actions[:2]), ['default', 'Show'])
        self.assertEqual(hints['desktop-entry'], 'ulvex-converter')
        self.expect_batch_seen(3)
        self.assertEqual(self.inhibitors(), [])

        # The user clicks it: the shell hands a token, then says which action it was.
        for member, arguments in (('ActivationToken', [dbus.UInt32(1), 'token-1']),
                                  ('ActionInvoked', [dbus.UInt32(1), 'default'])):
            self.notifications_mock.EmitSignal('org.freedesktop.Notifications', member, 'us', arguments,
                                               dbus_interface=dbusmock.MOCK_IFACE)
        self.assertTrue(self.tavrik.wait_for('ulvex-movie other window inactive'), 'the converter came forward')
        self.tavrik.process.terminate()
        self.assertEqual(self.tavrik.finish(), 0, self.tavrik.lines)
        self.assertEqual(len(self.notify_calls()), 1)

    def test_a_batch_ending_in_front_says_nothing(self):
        self.start('''[{command: "startconversion"}, {waitFor: "_root.conversionComplete"}]''',
                   ['one.wav', 'two.wav', 'three.wav'])
        self.assertTrue(self.tavrik.wait_for('ulvex-movie done', self.note_inhibitors), self.tavrik.lines)
        self.assertEqual(self.inhibitors(), [], 'released while the program still runs')
        self.assertEqual(self.notify_calls(), [])
        self.expect_batch_seen(3)

    def test_cancel_releases_at_once_and_says_nothing(self):
        self.start('''[{waitFor: "_root.global_mc.newListUpdate"}, {otherWindow: true}, {command: "startconversion"},
                       {waitFor: "_root.global_mc.conversion_mc.dest"}, {pause: 50}, {command: "cancel"}]''',
                   ['long.wav', 'one.wav'])
        self.assertTrue(self.tavrik.wait_for('ulvex-movie command cancel', self.note_inhibitors), self.tavrik.lines)
        self.assertTrue(self.tavrik.wait_for('ulvex-movie done'), self.tavrik.lines)
        self.wait_until(lambda: not self.inhibitors(), 'the inhibitor is released after Cancel')
        self.assertEqual(self.notify_calls(), [])
        self.expect_batch_seen(2)
        self.tavrik.process.terminate()
        self.assertEqual(self.tavrik.finish(), 0, self.tavrik.lines)
        self.assertNotIn('conversionComplete', '\n'.join(self.tavrik.lines))

    def test_a_killed_converter_leaves_no_inhibitor(self):
        self.start('''[{command: "startconversion"}, {waitFor: "_root.global_mc.conversion_mc.dest"}]''',
                   ['long.wav'])
        self.assertTrue(self.tavrik.wait_for('ulvex-movie done', self.note_inhibitors), self.tavrik.lines)
        self.wait_until(self.inhibitors, 'the inhibitor is taken while the batch runs')
        self.tavrik.process.kill()
        self.tavrik.process.wait()
        self.wait_until(lambda: not self.inhibitors(), 'the inhibitor ends with the process')

    def test_where_the_portal_answers_it_holds_the_inhibitor(self):
        request = '/org/freedesktop/portal/desktop/request/1/ulvex'
        portal = self.spawn_server('org.freedesktop.portal.Desktop', '/org/freedesktop/portal/desktop',
                                   'org.freedesktop.portal.Inhibit', stdout=subprocess.DEVNULL)
        try:
            portal_mock = self.get_dbus().get_object('org.freedesktop.portal.Desktop', '/org/freedesktop/portal/desktop')
            portal_mock.AddMethod('', 'Inhibit', 'sua{sv}', 'o',
                                  'self.AddObject("%s", "org.freedesktop.portal.Request", {}, [("Close", "", "", "")])\n'
                                  'ret = "%s"' % (request, request), dbus_interface=dbusmock.MOCK_IFACE)
            self.start('''[{command: "startconversion"}, {waitFor: "_root.conversionComplete"}]''', ['one.wav', 'two.wav'])
            self.assertTrue(self.tavrik.wait_for('ulvex-movie done', self.note_inhibitors), self.tavrik.lines)
            calls = [call[2] for call in portal_mock.GetCalls(dbus_interface=dbusmock.MOCK_IFACE) if call[1] == 'Inhibit']
            self.assertEqual(len(calls), 1, calls)
            self.assertEqual((calls[0][1], calls[0][2]['reason']), (4, 'Converting 2 files'), 'suspend, and why')
            self.assertEqual(self.seen_inhibitors, [], 'logind was not asked as well')
            closing = dbus.Interface(self.get_dbus().get_object('org.freedesktop.portal.Desktop', request),
                                     dbusmock.MOCK_IFACE)
            self.wait_until(lambda: [call for call in closing.GetCalls() if call[1] == 'Close'],
                            'the portal request is closed at the end')
        finally:
            portal.terminate()
            portal.wait()

    def test_without_a_desktop_the_batch_runs_as_ever(self):
        nowhere = 'unix:path=' + os.path.join(self.sources.name, 'no-bus')
        self.tavrik = Tavrik('''[{waitFor: "_root.global_mc.newListUpdate"}, {otherWindow: true}, {command: "startconversion"},
                                 {waitFor: "_root.conversionComplete"}, {command: "quit"}]''',
                             [os.path.join(self.sources.name, 'one.wav')],
                             {'DBUS_SESSION_BUS_ADDRESS': nowhere, 'DBUS_SYSTEM_BUS_ADDRESS': nowhere})
        self.assertEqual(self.tavrik.finish(), 0, self.tavrik.lines)
        self.assertIn('ulvex-movie set _root.conversionComplete=true', self.tavrik.lines)
        # No warning of a missing bus.
        self.assertEqual([line for line in self.tavrik.lines if 'bus' in line.lower()], [])
        self.assertTrue(os.path.exists(os.path.join(self.sources.name, 'one.mp3')))


if __name__ == '__main__':
    unittest.main(verbosity=2)
