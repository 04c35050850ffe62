    3f20:	push   %r14
    3f22:	push   %r13
    3f24:	mov    $0xc8,%r13d
    3f2a:	push   %r12
    3f2c:	mov    %rdi,%r12
    3f2f:	push   %rbp
    3f30:	mov    %rsi,%rbp
    3f33:	push   %rbx
    3f34:	mov    $0x1,%ebx
    3f39:	sub    $0x20,%rsp
    3f3d:	nopl   (%rax)
    3f40:	mov    %r13d,%eax
    3f43:	cmp    %bx,%ax
    3f46:	jl     3fec <RunShortWorkload+0xcc>
    3f4c:	cmpq   $0x0,0x10(%rbp)
    3f51:	je     3ff9 <RunShortWorkload+0xd9>
    3f57:	mov    %rbp,%rdi
    3f5a:	call   *0x18(%rbp)
    3f5d:	movswl %bx,%esi
    3f60:	imul   $0xcccccccd,%esi,%eax
    3f66:	add    $0x19999998,%eax
    3f6b:	ror    %eax
    3f6d:	cmp    $0x19999998,%eax
    3f72:	jbe    3fb0 <RunShortWorkload+0x90>
    3f74:	mov    $0x7d00,%ecx
    3f79:	mov    $0x1,%eax
    3f7e:	xor    %edx,%edx
    3f80:	jmp    3f98 <RunShortWorkload+0x78>
    3f82:	nopw   0x0(%rax,%rax,1)
    3f88:	add    $0x1,%dx
    3f8c:	jo     2341 <RunShortWorkload [clone .cold]>
    3f92:	add    $0x1,%ax
    3f96:	jo     4003 <RunShortWorkload+0xe3>
    3f98:	cmp    %ax,%cx
    3f9b:	jge    3f88 <RunShortWorkload+0x68>
    3f9d:	add    $0x1,%bx
    3fa1:	jno    3f40 <RunShortWorkload+0x20>
    3fa3:	jmp    2341 <RunShortWorkload [clone .cold]>
    3fa8:	nopl   0x0(%rax,%rax,1)
    3fb0:	mov    %rsp,%r14
    3fb3:	mov    %r14,%rdi
    3fb6:	call   39d0 <std::string PassText<short>(short)>
    3fbb:	cmpq   $0x0,0x10(%r12)
    3fc1:	je     3ffe <RunShortWorkload+0xde>
    3fc3:	mov    %r14,%rsi
    3fc6:	mov    %r12,%rdi
    3fc9:	call   *0x18(%r12)
    3fce:	mov    (%rsp),%rdi
    3fd2:	lea    0x10(%rsp),%rax
    3fd7:	cmp    %rax,%rdi
    3fda:	je     3f74 <RunShortWorkload+0x54>
    3fdc:	mov    0x10(%rsp),%rax
    3fe1:	lea    0x1(%rax),%rsi
    3fe5:	call   2170 <operator delete(void*, unsigned long)@plt>
    3fea:	jmp    3f74 <RunShortWorkload+0x54>
    3fec:	add    $0x20,%rsp
    3ff0:	pop    %rbx
    3ff1:	pop    %rbp
    3ff2:	pop    %r12
    3ff4:	pop    %r13
    3ff6:	pop    %r14
    3ff8:	ret
    3ff9:	call   2070 <std::__throw_bad_function_call()@plt>
    3ffe:	call   2070 <std::__throw_bad_function_call()@plt>
    4003:	jmp    2341 <RunShortWorkload [clone .cold]>
    4008:	mov    %rax,%rbx
    400b:	jmp    2346 <RunShortWorkload [clone .cold]+0x5>
0000000000002341 <RunShortWorkload [clone .cold]>:
    2341:	call   2572 <RaiseOverflow()>
