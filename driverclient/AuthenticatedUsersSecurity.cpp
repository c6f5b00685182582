#include "driverclient/AuthenticatedUsersSecurity.h"

AuthenticatedUsersSecurity::AuthenticatedUsersSecurity()
{
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!AllocateAndInitializeSid(&nt, 1, SECURITY_AUTHENTICATED_USER_RID, 0, 0, 0, 0, 0, 0, 0,
                                  sid_.put()))
        return;
    DWORD aclSize = GetLengthSid(sid_.get()) + 20;
    *acl_.put() = LocalAlloc(LPTR, aclSize);
    PACL acl = static_cast<PACL>(acl_.get());
    if (!acl || !InitializeAcl(acl, aclSize, ACL_REVISION) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, sid_.get()))
        return;
    if (!InitializeSecurityDescriptor(&sd_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&sd_, TRUE, acl, FALSE))
        return;
    sa_.nLength = sizeof(sa_);
    sa_.lpSecurityDescriptor = &sd_;
    sa_.bInheritHandle = FALSE;
    ok_ = true;
}
