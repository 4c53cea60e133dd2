"""Gedcom.pm's validator as the client checks run it: the Perl program, the grammar a file's
header names, and its messages with a proposed line joined to the message it belongs to."""
import re

# The grammar of the version the file's header names: 5.5.1 for what kinexpt /G writes,
# mostly 5.5 for the originals.
VALIDATE = r"""
use Gedcom;
my $ged = Gedcom->new(gedcom_file => $ARGV[0], grammar_version => $ARGV[1], read_only => 1);
$ged->validate;
"""


def declared_version(path):
    with open(path, "rb") as f:
        head = f.read(4000)
    return "5.5.1" if re.search(rb"\n\s*2 VERS 5\.5\.1", head) else "5.5"


def validate_command(path):
    return ["perl", "-e", VALIDATE, path, declared_version(path)]


def joined_messages(output):
    """Each message of the validator's output, the line it proposes to add joined to it."""
    messages = []
    for line in output.decode("utf-8", "replace").splitlines():
        line = re.sub(r"^\S*:\d+:\s*", "", line).strip()
        if not line:
            continue
        if messages and messages[-1].endswith("Add the line:"):
            messages[-1] += " " + line
        else:
            messages.append(line)
    return messages
