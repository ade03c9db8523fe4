#!/usr/bin/python3
"""The real converter on a headless Weston, natively through Qt's Wayland plugin: its window names
the desktop entry as its app id, and outside the skin's rounded outline the desktop shows through,
at scale 1 and 2. Screenshots come from weston-screenshooter (Weston's --debug protocols).

    wayland_test.py PROGRAM_DIR
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM_DIR = sys.argv[1]
del sys.argv[1]
WAIT = 30
WIDTH, HEIGHT = 411, 506
PANEL = 40  # Weston's panel and its clock, left out of the comparison


class Screen:
    def __init__(self, path):
        probe = subprocess.run(['ffprobe', '-v', 'error', '-select_streams', 'v', '-show_entries',
                                'stream=width,height', '-of', 'csv=p=0', path],
                               capture_output=True, text=True, check=True)
        self.width, self.height = (int(n) for n in probe.stdout.strip().split(','))
        self.rgb = subprocess.run(['ffmpeg', '-v', 'error', '-i', path, '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'],
                                  capture_output=True, check=True).stdout

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return self.rgb[at:at + 3]


class WestonSession:
    def __init__(self, scale):
        self.scratch = tempfile.TemporaryDirectory()
        self.runtime = os.path.join(self.scratch.name, 'runtime')
        os.makedirs(self.runtime, mode=0o700)
        os.makedirs(os.path.join(self.scratch.name, 'home'))
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY='wayland-test',
                        HOME=os.path.join(self.scratch.name, 'home'))
        for name in ('DISPLAY', 'QT_QPA_PLATFORM', 'XDG_CONFIG_HOME', 'QT_SCALE_FACTOR'):
            self.env.pop(name, None)
        self.weston = subprocess.Popen(
            ['weston', '--backend=headless-backend.so', '--use-pixman', '--debug', '--socket=wayland-test',
             '--width=1024', '--height=1200', '--scale=%d' % scale, '--idle-time=0'],
            env=self.env, cwd=self.scratch.name, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait_until(lambda: os.path.exists(os.path.join(self.runtime, 'wayland-test')))
        self.tavrik = None

    @staticmethod
    def wait_until(condition):
        deadline = time.monotonic() + WAIT
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError('timed out')
            time.sleep(0.1)

    def screenshot(self):
        before = set(os.listdir(self.scratch.name))
        subprocess.run(['weston-screenshooter'], env=self.env, cwd=self.scratch.name, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        made = [name for name in os.listdir(self.scratch.name) if name not in before and name.endswith('.png')]
        path = os.path.join(self.scratch.name, made[0])
        screen = Screen(path)
        os.remove(path)
        return screen

    def start_converter(self):
        self.log = open(os.path.join(self.scratch.name, 'wayland.log'), 'w+', encoding='utf-8')
        # Qt 6.4's text input needs a seat, which headless Weston lacks: the compose module does without.
        env = dict(self.env, QT_QPA_PLATFORM='wayland', QT_IM_MODULE='compose', WAYLAND_DEBUG='1')
        self.tavrik = subprocess.Popen([os.path.join(PROGRAM_DIR, 'tavrik'), '/music/a.mp3'], env=env,
                                       stdout=self.log, stderr=subprocess.STDOUT)

    def wayland_log(self):
        self.log.seek(0)
        return self.log.read()

    def close(self):
        for process in (self.tavrik, self.weston):
            if process and process.poll() is None:
                process.terminate()
                process.wait()
        if self.tavrik:
            self.log.close()
        self.scratch.cleanup()


class WaylandTest(unittest.TestCase):
    def check_at_scale(self, scale):
        session = WestonSession(scale)
        self.addCleanup(session.close)
        # The bare desktop, once the shell has drawn its wallpaper.
        bare = []

        def drawn():
            shot = session.screenshot()
            bare.append((shot, shot.rgb[shot.width * PANEL * scale * 3:]))
            return len(bare) > 1 and bare[-1][1] == bare[-2][1]

        session.wait_until(drawn)
        desktop = bare[-1][0]
        session.start_converter()
        session.wait_until(lambda: 'set_app_id' in session.wayland_log() and 'wl_surface' in session.wayland_log())
        self.assertIn('xdg_toplevel@', session.wayland_log())
        app_ids = [line.split('set_app_id(')[1].split(')')[0] for line in session.wayland_log().splitlines()
                   if '.set_app_id(' in line]
        self.assertEqual(app_ids, ['"ulvex-converter"'])

        # The window is what differs from the bare desktop, once its picture has settled.
        def changed(shot):
            return [(x, y) for y in range(PANEL * scale, shot.height, 2) for x in range(0, shot.width, 2)
                    if shot.pixel(x, y) != desktop.pixel(x, y)]

        shots = []

        def settled():
            shots.append(changed(session.screenshot()))
            return len(shots) > 1 and shots[-1] and shots[-1] == shots[-2]

        time.sleep(1)
        session.wait_until(settled)
        shot = session.screenshot()
        points = changed(shot)
        left = min(x for x, _ in points)
        top = min(y for _, y in points)
        right = max(x for x, _ in points)
        bottom = max(y for _, y in points)
        # Sampled every second pixel: the box is the window's, give or take one.
        self.assertLessEqual(abs(right - left + 1 - WIDTH * scale), 2, (left, top, right, bottom))
        self.assertLessEqual(abs(bottom - top + 1 - HEIGHT * scale), 2, (left, top, right, bottom))
        right, bottom = left + WIDTH * scale - 1, top + HEIGHT * scale - 1
        corners = [(left, top), (right, top), (left, bottom), (right, bottom)]
        for x, y in corners:
            self.assertEqual(shot.pixel(x, y), desktop.pixel(x, y), 'the desktop shows at the corner %s' % ((x, y),))
        # Inside the outline, a little way in from each corner along its diagonal, is the window.
        inset = 8 * scale
        for x, y in ((left + inset, top + inset), (right - inset, top + inset), (left + inset, bottom - inset),
                     (right - inset, bottom - inset)):
            self.assertNotEqual(shot.pixel(x, y), desktop.pixel(x, y), 'the window at %s' % ((x, y),))

    def test_at_scale_1(self):
        self.check_at_scale(1)

    def test_at_scale_2(self):
        self.check_at_scale(2)


if __name__ == '__main__':
    unittest.main(verbosity=2)
