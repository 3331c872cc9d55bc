function ShowMenu(obj)
{
	if (document.getElementById("menuBar") != null)
		HideMenu(document.getElementById("menuBar"))
	var menu = document.getElementById(obj.id + "d")
	var bar = document.getElementById(obj.id)
	bar.className = "barOver"
	menu.style.visibility = "visible"
	menu.style.top = (obj.getBoundingClientRect().top + (window.pageYOffset || document.documentElement.scrollTop || 0)) + "px"
	menu.style.left = (obj.getBoundingClientRect().right + (window.pageXOffset || document.documentElement.scrollLeft || 0)) + "px"
}

function highlight(obj)
{
	var PElement = document.getElementById(obj.parentElement.id)
	if (PElement.hasChildNodes())
	{
		for (var i = 0; i < PElement.children.length; i++)
		{
			TE = document.getElementById(PElement.children[i].id)
			if (TE.className == "barOver" || TE.className == "Bar")
				TE.className = "Bar"
			else
				TE.className = "menuItem"
		}
	}
	obj.className = "ItemMouseOver"
	window.defaultStatus = obj.title
	ShowSubMenu(obj)
}

function HideMenu(obj)
{
	if (obj.hasChildNodes())
	{
		var Elements = obj.children
		for (var j = 0; j < Elements.length; j++)
		{
			var child = Elements[j]
			if (child.className == "barOver")
				document.getElementById(child.id).className = "Bar"
			// Only a folder item has a container named after it: its sub-menu.
			var childMenu = document.getElementById(child.id + "d")
			if (childMenu != null)
			{
				if (childMenu.hasChildNodes())
					HideMenu(childMenu)
				childMenu.style.visibility = "hidden"
				childMenu.style.display = "none"
			}
		}
	}
}

function ShowSubMenu(obj)
{
	PMenu = document.getElementById(obj.parentElement.id)
	HideMenu(PMenu)
	var menu = document.getElementById(obj.id + "d")
	if (menu != null)
	{
		menu.style.display = "block"
		menu.style.visibility = "visible"
		menu.style.top = (obj.getBoundingClientRect().top + (window.pageYOffset || document.documentElement.scrollTop || 0)) + "px"
		menu.style.left = (obj.getBoundingClientRect().right + (window.pageXOffset || document.documentElement.scrollLeft || 0)) + "px"
		if (menu.getBoundingClientRect().left > window.screen.availWidth)
			menu.style.left = (obj.getBoundingClientRect().left + (window.pageXOffset || document.documentElement.scrollLeft || 0) - menu.offsetWidth) + "px"
	}
}
