#include "Menu.h"

namespace {

void DestroyOwned(HMENU menu, bool owns)
{
    if (menu && owns && IsMenu(menu))
        DestroyMenu(menu);
}

}  // namespace

VMenu::~VMenu()
{
    DestroyOwned(menu, owns);
    menu = nullptr;
}

void VMenu::Attach(HMENU newMenu)
{
    if (newMenu != menu)
        DestroyOwned(menu, owns);
    menu = newMenu;
    owns = true;
}
