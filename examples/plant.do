NEXA-DO 1
# Sample plant: a boiler house and a pump station on the field bus (stations 1 and 2, served by
# the FDL driver) and a battery room whose cells are read through CAN controllers (station 3,
# served by the CAN-cell driver). The format is described in outside/nexa/README.md.

station 1 "Boiler house"
station 2 "Pump station"
station 3 "Battery room"

# System objects.
object 1 $SHUTDOWN type=18 format=long descr="Non-zero asks the drivers to shut down" value=0
object 2 $PLANT_STATE type=18 format=status descr="Plant state word"

# Boiler house: measuring points (recorded ones carry attribute 159) and process objects.
object 100 BH_TEMP_FLOW type=3 format=float station=1 tech=Heating descr="Flow temperature" adr=1.1 attr=159 value=70
object 101 BH_TEMP_RETURN type=3 format=float station=1 tech=Heating descr="Return temperature" adr=1.2 attr=159 value=55
object 102 BH_PRESSURE type=4 format=float station=1 tech=Heating descr="Boiler pressure" adr=1.3 attr=159 value=2.1
object 103 BH_BURNER_HOURS type=5 format=long station=1 tech=Heating descr="Burner running hours" adr=1.4
object 110 BH_BURNER type=16 format=status station=1 tech=Heating descr="Burner on/off" adr=1.10
object 111 BH_ALARM_OVERTEMP type=17 format=status station=1 tech=Heating descr="Over-temperature alarm" adr=1.11
object 112 BH_SETPOINT type=3 format=float station=1 tech=Heating descr="Flow temperature set point" adr=1.12 value=72
object 113 BH_MESSAGE type=19 format=text station=1 tech=Heating descr="Last station message"
object 120 BH_TEMP_FLOW_REF type=3 format=float station=1 tech=Heating descr="Flow temperature (reference)" ref=1

# Pump station.
object 200 PS_LEVEL type=2 format=float station=2 tech=Water descr="Tank level" adr=2.1 attr=159 value=3.4
object 201 PS_FLOW type=2 format=float station=2 tech=Water descr="Outlet flow" adr=2.2 attr=159
object 210 PS_PUMP_1 type=16 format=status station=2 tech=Water descr="Pump 1" adr=2.10
object 211 PS_PUMP_2 type=16 format=status station=2 tech=Water descr="Pump 2" adr=2.11
object 212 PS_DRY_RUN type=17 format=status station=2 tech=Water descr="Dry-run alarm" adr=2.12

# Battery room: CAN cells of types 20 to 30 (stack.cell, "F" for the cell's flag word) and one
# error object per used stack, named in the CAN-cell driver's settings (ErrObj_Sttn3_Stack1, ...).
object 300 BAT_S1_C1 type=22 format=float station=3 tech=Power descr="Stack 1 cell 1 voltage" adr=1.1 attr=159
object 301 BAT_S1_C2 type=22 format=float station=3 tech=Power descr="Stack 1 cell 2 voltage" adr=1.2 attr=159
object 302 BAT_S1_C3 type=22 format=float station=3 tech=Power descr="Stack 1 cell 3 voltage" adr=1.3 attr=159
object 303 BAT_S1_C1_FLAGS type=21 format=long station=3 tech=Power descr="Stack 1 cell 1 flags" adr=F1.1
object 310 BAT_S2_C1 type=22 format=float station=3 tech=Power descr="Stack 2 cell 1 voltage" adr=2.1 attr=159
object 311 BAT_S2_C17 type=22 format=float station=3 tech=Power descr="Stack 2 cell 17 voltage" adr=2.17 attr=159
object 312 BAT_S2_C17_FLAGS type=21 format=long station=3 tech=Power descr="Stack 2 cell 17 flags" adr=F2.17
object 320 BAT_STACK1_ERR type=5 format=long station=3 tech=Power descr="Stack 1 error number"
object 321 BAT_STACK2_ERR type=5 format=long station=3 tech=Power descr="Stack 2 error number"

# Data sections for selecting objects.
section Heating BH_TEMP_FLOW BH_TEMP_RETURN BH_PRESSURE
section Water PS_LEVEL PS_FLOW
section Battery BAT_S1_C1 BAT_S1_C2 BAT_S1_C3 BAT_S2_C1 BAT_S2_C17

# Mixing plant: one PLC at bus address 5 on the field bus, served by the FDL driver as station 7
# (its configuration and the bus mapping are in examples/busgate/).
station 7 "Mixing plant"
object 700 MX_LEVEL type=2 format=float station=7 tech=Mixing descr="Mixer level" adr=7.1 attr=159
object 701 MX_TEMP type=3 format=float station=7 tech=Mixing descr="Mixer temperature" adr=7.2 attr=159
object 710 MX_AGITATOR type=16 format=status station=7 tech=Mixing descr="Agitator on/off" adr=7.10
object 711 MX_OVERFILL type=17 format=status station=7 tech=Mixing descr="Overfill alarm" adr=7.11
object 712 MX_SETPOINT type=3 format=float station=7 tech=Mixing descr="Mixer temperature set point" adr=7.12 value=40
