# Prints, as JSON, every video and audio player of the named application's page as the
# accessibility tree shows it: the player's own box and focus, and each control inside it
# that takes the keyboard's focus, with whether the engine lays it out (showing), its box
# in window coordinates and its focus. Run with Debian's /usr/bin/python3 (python3-gi,
# gir1.2-atspi-2.0) on the session bus the application uses.
# usage: media-controls.py APPLICATION_NAME
import json
import sys

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

PLAYER_ROLES = {Atspi.Role.VIDEO, Atspi.Role.AUDIO}


def children(node):
    found = (node.get_child_at_index(index) for index in range(node.get_child_count()))
    return [child for child in found if child is not None]


def box(node):
    extents = node.get_extents(Atspi.CoordType.WINDOW)
    return {'x': extents.x, 'y': extents.y, 'width': extents.width, 'height': extents.height}


def described(node):
    states = node.get_state_set()
    return {
        'role': node.get_role_name(),
        'name': node.get_name(),
        'showing': states.contains(Atspi.StateType.SHOWING),
        'focused': states.contains(Atspi.StateType.FOCUSED),
        'box': box(node),
    }


def controls_of(node, found):
    for child in children(node):
        if child.get_state_set().contains(Atspi.StateType.FOCUSABLE):
            found.append(described(child))
        controls_of(child, found)
    return found


def collect_players(node, found):
    if node.get_role() in PLAYER_ROLES:
        found.append({**described(node), 'controls': controls_of(node, [])})
        return
    for child in children(node):
        collect_players(child, found)


players = []
for application in children(Atspi.get_desktop(0)):
    if application.get_name() == sys.argv[1]:
        collect_players(application, players)
print(json.dumps(players))
