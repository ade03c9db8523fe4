#!/usr/bin/python3
"""The real converter read from outside through AT-SPI, as a screen reader reads it: one frame with
the program's title, and the list "Files to convert" with one item per file, named after it, the
selected one reported as selected. On the way, its X11 class is the desktop entry's name. Run it on a display and a session bus of its own:

    xvfb-run -a dbus-run-session -- /usr/bin/python3 accessibility_test.py PROGRAM_DIR
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest

import dbus
import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

PROGRAM_DIR = sys.argv[1]
del sys.argv[1]
WAIT = 30


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def find(node, role, name):
    if node.get_role_name() == role and node.get_name() == name:
        return node
    for child in children(node):
        found = find(child, role, name)
        if found:
            return found
    return None


def selected(node):
    return node.get_state_set().contains(Atspi.StateType.SELECTED)


class AccessibilityTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        runtime = os.path.join(cls.scratch.name, 'runtime')
        os.makedirs(runtime, mode=0o700)
        os.makedirs(os.path.join(cls.scratch.name, 'home'))
        cls.bus = subprocess.Popen(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately'],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Qt looks for the accessibility bus once, as it starts.
        session = dbus.SessionBus()

        def accessibility_bus():
            return session.name_has_owner('org.a11y.Bus')

        cls.wait_for(accessibility_bus)
        # The registry, which a starting program announces itself to, is started on demand; a program
        # that comes before it is up may never be listed. Start it and wait for it first.
        address = session.get_object('org.a11y.Bus', '/org/a11y/bus').GetAddress(dbus_interface='org.a11y.Bus')
        cls.a11y = dbus.bus.BusConnection(str(address))
        cls.a11y.start_service_by_name('org.a11y.atspi.Registry')

        def registry():
            return cls.a11y.name_has_owner('org.a11y.atspi.Registry')

        cls.wait_for(registry)
        env = dict(os.environ, HOME=os.path.join(cls.scratch.name, 'home'), XDG_RUNTIME_DIR=runtime,
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1')
        env.pop('QT_QPA_PLATFORM', None)
        env.pop('XDG_CONFIG_HOME', None)
        cls.files = ['/music/Road Songs/first song.mp3', '/music/second.wav']
        cls.log = open(os.path.join(cls.scratch.name, 'tavrik.log'), 'w+')
        cls.tavrik = subprocess.Popen([os.path.join(PROGRAM_DIR, 'tavrik')] + cls.files, env=env,
                                      stdout=cls.log, stderr=subprocess.STDOUT)
        cls.app = cls.wait_for(cls.application)

    @classmethod
    def tearDownClass(cls):
        for process in (cls.tavrik, cls.bus):
            process.terminate()
            process.wait()
        cls.log.close()
        cls.scratch.cleanup()

    @staticmethod
    def wait_for(probe):
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            found = probe()
            if found:
                return found
            time.sleep(0.1)
        raise AssertionError('not seen in time: ' + probe.__name__)

    @classmethod
    def application(cls):
        if cls.tavrik.poll() is not None:
            cls.log.seek(0)
            raise AssertionError(f'tavrik ended with {cls.tavrik.returncode}:\n{cls.log.read()}')
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            if app and app.get_process_id() == cls.tavrik.pid and find(app, 'list', 'Files to convert'):
                return app
        return None

    def items(self):
        file_list = find(self.app, 'list', 'Files to convert')
        return [(item.get_name(), selected(item)) for item in children(file_list)
                if item.get_role_name() == 'list item']

    def test_one_frame_named_as_the_program(self):
        self.assertEqual([(frame.get_role_name(), frame.get_name()) for frame in children(self.app)],
                         [('frame', 'Ulvex Converter')])

    def test_the_x11_class_names_the_desktop_entry(self):
        found = subprocess.run(['xdotool', 'search', '--pid', str(self.tavrik.pid), '--class', '^ulvex-converter$'],
                               capture_output=True, text=True)
        self.assertTrue(found.stdout.split(), 'no window of class ulvex-converter')

    def test_each_file_is_an_item_named_after_it_and_the_selection_is_reported(self):
        self.assertEqual(self.items(), [('first song.mp3, in /music/Road Songs, becomes WAV', True),
                                        ('second.wav, in /music, becomes MP3', False)])
        window = subprocess.run(['xdotool', 'search', '--pid', str(self.tavrik.pid), '--name', '^Ulvex Converter$'],
                                capture_output=True, text=True, check=True).stdout.split()[0]
        subprocess.run(['xdotool', 'windowfocus', '--sync', window], check=True)
        file_list = find(self.app, 'list', 'Files to convert')
        self.assertTrue(Atspi.Component.grab_focus(file_list))
        subprocess.run(['xdotool', 'key', 'Down'], check=True)

        def moved():
            return [state for _, state in self.items()] == [False, True]

        self.wait_for(moved)


if __name__ == '__main__':
    unittest.main(verbosity=2)
