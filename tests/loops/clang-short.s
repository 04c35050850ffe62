    4ef0:	push   %rbp
    4ef1:	push   %r15
    4ef3:	push   %r14
    4ef5:	push   %r12
    4ef7:	push   %rbx
    4ef8:	sub    $0x20,%rsp
    4efc:	mov    $0xc8,%ax
    4f00:	mov    $0x1,%bp
    4f04:	cmp    %ax,%bp
    4f07:	jg     4fb1 <RunShortWorkload+0xc1>
    4f0d:	mov    %rsi,%rbx
    4f10:	mov    %rdi,%r14
    4f13:	lea    0x10(%rsp),%r12
    4f18:	mov    %rsp,%r15
    4f1b:	nopl   0x0(%rax,%rax,1)
    4f20:	cmpq   $0x0,0x10(%rbx)
    4f25:	je     4fc3 <RunShortWorkload+0xd3>
    4f2b:	mov    %rbx,%rdi
    4f2e:	call   *0x18(%rbx)
    4f31:	imul   $0xffffcccd,%ebp,%eax
    4f37:	add    $0x1998,%eax
    4f3c:	ror    %ax
    4f3f:	movzwl %ax,%eax
    4f42:	cmp    $0x1998,%eax
    4f47:	ja     4f73 <RunShortWorkload+0x83>
    4f49:	movswl %bp,%esi
    4f4c:	mov    %r15,%rdi
    4f4f:	call   5000 <std::string PassText<short>(short)>
    4f54:	cmpq   $0x0,0x10(%r14)
    4f59:	je     4fc8 <RunShortWorkload+0xd8>
    4f5b:	mov    %r14,%rdi
    4f5e:	mov    %r15,%rsi
    4f61:	call   *0x18(%r14)
    4f65:	mov    (%rsp),%rdi
    4f69:	cmp    %r12,%rdi
    4f6c:	je     4f73 <RunShortWorkload+0x83>
    4f6e:	call   5c50 <operator delete(void*)@plt>
    4f73:	mov    $0x7d00,%ax
    4f77:	mov    $0x1,%cx
    4f7b:	cmp    %ax,%cx
    4f7e:	jg     4f9f <RunShortWorkload+0xaf>
    4f80:	xor    %edx,%edx
    4f82:	cs nopw 0x0(%rax,%rax,1)
    4f8c:	nopl   0x0(%rax)
    4f90:	inc    %dx
    4f93:	jo     4fbe <RunShortWorkload+0xce>
    4f95:	inc    %cx
    4f98:	jo     4fbe <RunShortWorkload+0xce>
    4f9a:	cmp    %ax,%cx
    4f9d:	jle    4f90 <RunShortWorkload+0xa0>
    4f9f:	inc    %bp
    4fa2:	jo     4fbe <RunShortWorkload+0xce>
    4fa4:	mov    $0xc8,%ax
    4fa8:	cmp    %ax,%bp
    4fab:	jle    4f20 <RunShortWorkload+0x30>
    4fb1:	add    $0x20,%rsp
    4fb5:	pop    %rbx
    4fb6:	pop    %r12
    4fb8:	pop    %r14
    4fba:	pop    %r15
    4fbc:	pop    %rbp
    4fbd:	ret
    4fbe:	call   5808 <RaiseOverflow()>
    4fc3:	call   5e10 <std::__throw_bad_function_call()@plt>
    4fc8:	call   5e10 <std::__throw_bad_function_call()@plt>
    4fcd:	jmp    4fcf <RunShortWorkload+0xdf>
    4fcf:	mov    %rax,%rbx
    4fd2:	mov    (%rsp),%rdi
    4fd6:	cmp    %r12,%rdi
    4fd9:	je     4fe0 <RunShortWorkload+0xf0>
    4fdb:	call   5c50 <operator delete(void*)@plt>
    4fe0:	mov    %rbx,%rdi
    4fe3:	call   5d30 <_Unwind_Resume@plt>
    4fe8:	nopl   0x0(%rax,%rax,1)
