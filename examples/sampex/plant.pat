BH_TEMP_FLOW	100	Flow temperature
BH_TEMP_RETURN	101	Return temperature
BH_PRESSURE	102	Boiler pressure
PS_LEVEL	200	Tank level
PS_FLOW	201	Outlet flow
