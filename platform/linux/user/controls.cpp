// Registration of the system's control classes.
#include "controls.h"

namespace user {

// A second call finds the classes registered already; RegisterClassW then fails harmlessly.
void RegisterSystemControlClasses()
{
    RegisterButtonClass();
    RegisterStaticClass();
}

}  // namespace user
