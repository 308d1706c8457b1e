"""A program on a pseudo-terminal, driven as a user at the console drives it.

The program's standard input, output and error are the terminal, with the
settings a new terminal has (line editing, echo, CR LF line ends on
output), so it behaves as on a console: it sees a terminal, what is typed is
echoed where it is typed, and at its end it asks to press Enter.

A line is typed only when the program shows that it waits for one. The
dialogue programs print a prompt without a line end and flush it just
before they read, so the text shown since the last typed line tells:

    "Latitude (bottom)  : "          waits (the last line ends in ": ")
    "\\a ->X: "                       waits (a refused line, the same prompt)
    " Press Enter to continue \\n"    waits (the pause at the end)
    "...11.000000 (11°0'0.00\\"E): "  does not wait: quadcal's position
                                     closing "E): " is followed by a line end
    "Pixel Coordinates for ...:\\n"   does not wait

Nothing is guessed from time: a program that neither asks nor ends within
prompt_timeout seconds is reported as hanging.
"""
import os
import select
import signal
import subprocess
import termios

prompt_timeout = 10.0  # seconds a program may take to ask its next question or end
pause_text = b"Press Enter to continue \n"


def waits_for_line(text):
    """True when TEXT, the console text shown since the last typed line with
    its line ends as LF, ends in a prompt."""
    if text.endswith(pause_text):
        return True
    last_line = text[text.rfind(b"\n") + 1:]
    return last_line.endswith(b": ") and not last_line.endswith(b"): ")


class Console:
    """ARGV run in the folder CWD with a pseudo-terminal as its console."""

    def __init__(self, argv, cwd):
        self.master, slave = os.openpty()
        try:
            self.process = subprocess.Popen(argv, cwd=cwd, stdin=slave, stdout=slave,
                                            stderr=slave, start_new_session=True)
        finally:
            os.close(slave)
        self.raw = bytearray()  # every byte the terminal showed
        self.since = 0          # where the text after the last typed line starts
        self.ended = False      # every process on the terminal has closed it

    def shown(self):
        """What the console has shown so far, CR LF line ends as LF."""
        return bytes(self.raw).replace(b"\r\n", b"\n")

    def _since_typed(self):
        return bytes(self.raw[self.since:]).replace(b"\r\n", b"\n")

    def _read(self):
        """Reads what the terminal shows next; False when it has closed."""
        ready, _, _ = select.select([self.master], [], [], prompt_timeout)
        if not ready:
            raise TimeoutError(f"{self.process.args[0]}: neither asks for input nor ends"
                               f" within {prompt_timeout:g} s; the console shows:\n"
                               + self._since_typed().decode("latin-1"))
        try:
            data = os.read(self.master, 65536)
        except OSError:  # EIO: the last process holding the terminal has closed it
            data = b""
        if not data:
            self.ended = True
            return False
        self.raw += data
        return True

    def next_prompt(self):
        """Reads until the program waits for a line (True) or the terminal
        has closed (False)."""
        while not self.ended:
            if waits_for_line(self._since_typed()):
                return True
            self._read()
        return False

    def at_pause(self):
        """True when the program waits at its closing "Press Enter to continue"."""
        return self._since_typed().endswith(pause_text)

    def type(self, line):
        """Types LINE (bytes, without its line end) and Enter."""
        self.since = len(self.raw)
        os.write(self.master, line + b"\n")

    def end_input(self):
        """Presses Ctrl-D at the start of a line: the end of input."""
        self.since = len(self.raw)
        eof = termios.tcgetattr(self.master)[6][termios.VEOF]
        os.write(self.master, eof if isinstance(eof, bytes) else bytes([eof]))

    def finish(self):
        """Reads until the terminal closes and returns the exit status."""
        while not self.ended:
            self._read()
        os.close(self.master)
        return self.process.wait(timeout=prompt_timeout)

    def kill(self):
        """Ends every process started on the terminal (the program's own
        process group), after a hang."""
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()
        os.close(self.master)
