// The party rules that scripts reach live in inventory.cpp, members.cpp and member_commands.cpp.
