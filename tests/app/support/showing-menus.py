# Prints, as JSON, the items of every menu the named application shows right now, read
# from the accessibility tree: [["Cut", "Copy", "-", "Select All"]] for one menu, "-"
# standing for a separator. Run with Debian's /usr/bin/python3 (python3-gi, gir1.2-atspi-2.0)
# on the session bus the application uses.
# usage: showing-menus.py APPLICATION_NAME
import json
import sys

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402


def children(node):
    return [node.get_child_at_index(index) for index in range(node.get_child_count())]


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def collect_menus(node, found):
    role = node.get_role()
    # The page's own tree holds no menus of the web view and is large.
    if role == Atspi.Role.DOCUMENT_WEB:
        return
    if role == Atspi.Role.MENU and showing(node):
        found.append(['-' if item.get_role() == Atspi.Role.SEPARATOR else item.get_name() for item in children(node)])
        return
    for child in children(node):
        collect_menus(child, found)


menus = []
desktop = Atspi.get_desktop(0)
for application in children(desktop):
    if application is not None and application.get_name() == sys.argv[1]:
        collect_menus(application, menus)
print(json.dumps(menus))
